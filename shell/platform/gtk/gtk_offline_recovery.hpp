#pragma once
// Shows the local offline page in a web view whose site cannot be reached, and brings the site
// back by itself: the engine's load failures, its commits and the system's network monitor drive
// the portable rules of OfflineRecovery, and this file carries out their steps.

#include <webkit2/webkit2.h>

#include <string>

namespace orvik::platform::gtk {

// Watches `view` from now on; everything it set up (signal handlers, the retry timer, the
// network monitor's handler) goes with the view's widget, so no timer outlives it.
void attach_offline_recovery(WebKitWebView* view, std::string offline_page);

}  // namespace orvik::platform::gtk
