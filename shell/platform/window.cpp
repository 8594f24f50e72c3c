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

WindowState Window::state(Placement placement) const {
  check_ui_thread(ui_thread_);
  return do_state(placement);
}

void Window::apply(const WindowChange& change) {
  check_ui_thread(ui_thread_);
  do_apply(change);
}

void Window::destroy() {
  check_ui_thread(ui_thread_);
  do_destroy();  // the object is gone once this returns
}

void Window::report(const WindowEvent& event) {
  const web::Size* now = nullptr;
  if (const auto* resized = std::get_if<window_event::Resized>(&event)) now = &resized->inner_size;
  if (const auto* scaled = std::get_if<window_event::ScaleFactorChanged>(&event)) now = &scaled->inner_size;
  if (now && *now != reported_size_) {
    const web::Size before = reported_size_;
    reported_size_ = *now;
    if (follow_resize_) follow_resize_(before, *now);
  }
  delegate_->window_event(id_, event);
}

void Window::report_close_request() {
  if (delegate_->close_requested(id_) == CloseAnswer::close) destroy();
}

void Window::remove_webview(web::WebviewId webview) {
  std::erase(webviews_, webview);
}

}  // namespace orvik::platform
