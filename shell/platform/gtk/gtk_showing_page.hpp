#pragma once
// What a web view shows, as opposed to what it is loading: the main frame's last committed
// address, kept for the requests and settings that belong to the showing document (see
// browsing/showing_page.hpp). And the client's own loads, the only ones that may open local
// content while a web page shows.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <vector>

namespace orvik::platform::gtk {

// Attached before anything else watches the view's loads, so that they all see the new address.
// `local_schemes` are the client's own scheme names: a navigation to them that a web page starts,
// in the main frame or in any frame, is refused.
void track_showing_page(WebKitWebView* view, std::vector<std::string> local_schemes);

// The main frame's last committed address; empty before the first commit or for an untracked view.
std::string committed_uri(WebKitWebView* view);
// The committed address's origin while the view is not on its way to another origin.
std::optional<std::string> showing_origin(WebKitWebView* view);
// The same, for web (http, https) pages only.
std::optional<std::string> showing_web_origin(WebKitWebView* view);

// Loads `uri` on the client's behalf (its start page, the offline page): it may be local content
// whatever the view shows.
void load_as_client(WebKitWebView* view, const std::string& uri);

}  // namespace orvik::platform::gtk
