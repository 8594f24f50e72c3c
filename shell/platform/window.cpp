#include "platform/window.hpp"

#include <algorithm>

namespace orvik::platform {

const std::vector<web::WebviewId>& Window::webviews() const {
  check_ui_thread(ui_thread_);
  return webviews_;
}

web::Size Window::inner_size() const {
  check_ui_thread(ui_thread_);
  return do_inner_size();
}

double Window::scale_factor() const {
  check_ui_thread(ui_thread_);
  return do_scale_factor();
}

void Window::destroy() {
  check_ui_thread(ui_thread_);
  do_destroy();  // the object is gone once this returns
}

void Window::report_close_request() {
  if (delegate_->close_requested(id_) == CloseAnswer::close) destroy();
}

void Window::remove_webview(web::WebviewId webview) {
  std::erase(webviews_, webview);
}

}  // namespace orvik::platform
