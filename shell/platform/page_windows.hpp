#pragma once
// The windows that pages open report to their backend rather than to the shell, which never
// asked for them: a close request closes, and when one goes, the delegate of the web view it held
// hears that the web view went with it.

#include <map>
#include <utility>
#include <variant>

#include "platform/webview.hpp"
#include "platform/window.hpp"

namespace orvik::platform {

// The options of a web view a page opens: the opener's, with no address or bounds of their own,
// as the opener's delegate settles them (the labels of the new web view and the scripts that name
// them).
inline WebviewOptions page_webview_options(web::WebviewId opener, WebviewOptions opener_options,
                                           WebviewDelegate& delegate) {
  opener_options.start_url.clear();
  opener_options.bounds.reset();
  return delegate.related_webview_options(opener, std::move(opener_options));
}

class PageWindows final : public WindowDelegate {
 public:
  // `window` holds `webview`, a web view a page opened, which reports to `delegate`.
  void add(web::WindowId window, web::WebviewId webview, WebviewDelegate& delegate) {
    windows_.insert_or_assign(window, std::pair{webview, &delegate});
  }

  CloseAnswer close_requested(web::WindowId) override { return CloseAnswer::close; }
  void window_event(web::WindowId window, const WindowEvent& event) override {
    if (!std::holds_alternative<window_event::Destroyed>(event)) return;
    auto found = windows_.find(window);
    if (found == windows_.end()) return;
    const auto [webview, delegate] = found->second;
    windows_.erase(found);
    delegate->related_webview_closed(webview);
  }

 private:
  std::map<web::WindowId, std::pair<web::WebviewId, WebviewDelegate*>> windows_;
};

}  // namespace orvik::platform
