#pragma once
// The user's own input to a web view, which script cannot fake, and what a page may do only in
// answer to it: its print requests (window.print()) open the print dialog only after a key or
// button press in the view, and not again within a few seconds of the last one closing; the rest
// are dropped silently. Ctrl+P, the user's own request, prints as before.

#include <webkit2/webkit2.h>

#include <optional>

#include "platform/browsing/page_gestures.hpp"

namespace orvik::platform::gtk {

// Records the view's key and button presses and guards its page's print requests.
void attach_page_gestures(WebKitWebView* view);

// When the user last pressed a key or a button in the view; nothing before any.
std::optional<browsing::Clock::time_point> last_user_input(WebKitWebView* view);

}  // namespace orvik::platform::gtk
