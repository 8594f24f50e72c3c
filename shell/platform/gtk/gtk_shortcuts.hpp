#pragma once
// The browser keys on a web view (reload, zoom, print, find, back and forward), acted on only
// when the page did not handle the key itself: a page that calls preventDefault keeps it. The
// zoom chosen for an origin is remembered and applied whenever a page of that origin loads.

#include <webkit2/webkit2.h>

#include <filesystem>

namespace orvik::platform::gtk {

void attach_shortcuts(WebKitWebView* view, const std::filesystem::path& zoom_file);

}  // namespace orvik::platform::gtk
