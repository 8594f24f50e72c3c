#pragma once
// The two roads of a call into a web view: the bridge scheme `ipc` (an HTTP POST answered by the
// HTTP response) and posted messages (answered by scripts evaluated in the page).

#include <string>

#include "platform/platform.hpp"

namespace orvik::app {

class Shell;

// The bridge scheme's handler: a request is the calling web view's, whichever it is.
platform::SchemeHandler bridge_scheme_handler(Shell& shell);

// The handler of messages posted by the documents of a web view.
platform::MessageHandler posted_message_handler(Shell& shell);

}  // namespace orvik::app
