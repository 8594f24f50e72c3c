#pragma once
// Windows that pages open (window.open, target=_blank). Pages of the live platform's origin open
// as a related web view (window.opener kept, same scripts and handlers) in a new top-level
// window that closes when its page closes it; other web addresses go to the default browser;
// nothing else opens. A page gets a handful of windows per second at most.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/browsing/new_window_rules.hpp"

namespace orvik::platform::gtk {

// Makes the backend's related web view for an opener (registered like the opener), already in
// the hidden window that shows once the engine has set the page up; null when it cannot.
using CreateRelatedView = std::function<WebKitWebView*(WebKitWebView* opener)>;

class NewWindows {
 public:
  void attach_webview(WebKitWebView* view, std::string popup_site_url, CreateRelatedView create_related);
  // A web view that lives in a window opened by a page: it stays on web pages, so its content
  // is always remote and gets nothing from the bridge.
  void keep_on_web_pages(WebKitWebView* view);

  struct ViewState;

 private:
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

  browsing::PopupLimiter limiter_;
  std::size_t open_windows_ = 0;
};

}  // namespace orvik::platform::gtk
