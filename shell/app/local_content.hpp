#pragma once
// Serving the app scheme for one web view: each request is answered from the asset table, a small
// asset at once on the UI thread, a larger one on the task runtime and completed on the UI thread.

#include "config/window_entry.hpp"
#include "platform/platform.hpp"

namespace orvik::app {

class Shell;


platform::SchemeHandler local_content_handler(Shell& shell, const config::WindowEntry& entry);

}  // namespace orvik::app
