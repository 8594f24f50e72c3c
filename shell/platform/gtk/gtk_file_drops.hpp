#pragma once
// Files dragged from other programs onto a web view, taken from the engine: the web view becomes
// a drop target of its own that reports enter, over, drop and leave with the dragged files' local
// paths and the pointer's place in the web view (physical pixels), and never lets the engine
// open a dropped file.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/window.hpp"

namespace orvik::platform::gtk {

// Told on the UI thread, in the order the drag happens.
using FileDragReport = std::function<void(const WindowEvent&)>;

// Installs the drop target on `view` for the web view's life.
void attach_file_drops(WebKitWebView* view, FileDragReport report);

}  // namespace orvik::platform::gtk
