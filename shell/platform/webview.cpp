/*
 * Each public WebView operation first runs the UI-thread check, then forwards to the backend's
 * matching private virtual; the delivery is moved through to it. Reads return the backend's answer
 * unchanged, and nothing is cached here.
 */
#include "platform/webview.hpp"

namespace orvik::platform {

void WebView::deliver(web::DocumentId document, web::DocumentDelivery delivery) {
  check_ui_thread(ui_thread_);
  do_deliver(document, std::move(delivery));
}

std::optional<DocumentInfo> WebView::main_document() const {
  check_ui_thread(ui_thread_);
  return do_main_document();
}

std::optional<web::Rect> WebView::bounds() const {
  check_ui_thread(ui_thread_);
  return do_bounds();
}

void WebView::set_bounds(std::optional<web::Rect> bounds) {
  check_ui_thread(ui_thread_);
  do_set_bounds(bounds);
}

void WebView::apply(const WebviewChange& change) {
  check_ui_thread(ui_thread_);
  do_apply(change);
}

}  // namespace orvik::platform
