#pragma once
// Ctrl+F: a find bar over the top-right corner of a web view, with next / previous and a match
// count; Enter finds the next match, Shift+Enter the previous one, Escape closes it.

#include <webkit2/webkit2.h>

namespace orvik::platform::gtk {

void open_find_bar(WebKitWebView* view);

}  // namespace orvik::platform::gtk
