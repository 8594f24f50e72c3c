/*
 * Implements the backend-independent half of every window. Each public accessor first checks that
 * it runs on the UI thread, then forwards to the backend's private virtual. `report` keeps the
 * last reported client size and the auto-resize callback in step before passing each event to the
 * delegate. `creation_changes` turns a spec into the ordered changes a backend applies at
 * creation.
 */
#include "platform/window.hpp"

#include <algorithm>

#include "platform/rules/toolkit_number.hpp"

namespace orvik::platform {

// Order of the result: title, then the size limits only when a side is given, then five flags
// always pushed with the spec's values, then position, maximized, fullscreen and icon only when
// set. For example, a spec with only `min_width = 300` yields `MinSize{300, 0}` and no `MaxSize`.
std::vector<WindowChange> creation_changes(const WindowSpec& spec) {
  std::vector<WindowChange> changes;
  changes.push_back(window_change::Title{spec.title});
  // A missing minimum side is 0, a missing maximum side the largest the window system holds.
  if (spec.min_width || spec.min_height) {
    changes.push_back(window_change::MinSize{web::Size{spec.min_width.value_or(0), spec.min_height.value_or(0)}});
  }
  if (spec.max_width || spec.max_height) {
    changes.push_back(window_change::MaxSize{
        web::Size{spec.max_width.value_or(toolkit_coordinate_max), spec.max_height.value_or(toolkit_coordinate_max)}});
  }
  changes.push_back(window_change::Flag{WindowFlag::resizable, spec.resizable});
  changes.push_back(window_change::Flag{WindowFlag::decorations, spec.decorations});
  changes.push_back(window_change::Flag{WindowFlag::always_on_top, spec.always_on_top});
  changes.push_back(window_change::Flag{WindowFlag::skip_taskbar, spec.skip_taskbar});
  changes.push_back(window_change::Flag{WindowFlag::focusable, spec.focusable});
  if (spec.position) changes.push_back(window_change::Position{*spec.position});
  if (spec.maximized) changes.push_back(window_change::Flag{WindowFlag::maximized, true});
  if (spec.fullscreen) changes.push_back(window_change::Flag{WindowFlag::fullscreen, true});
  if (spec.icon) changes.push_back(window_change::Icon{*spec.icon});
  return changes;
}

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

// Only `Resized` and `ScaleFactorChanged` carry a size. `follow_resize_` runs only when that size
// differs from the last one reported, getting the old and the new size, and `reported_size_` is
// updated before it. For example, with 800x600 stored, a `Resized` of 800x600 calls nothing extra,
// but the delegate still hears the event, as it does for every event.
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

// `destroy` runs only on `CloseAnswer::close`. Nothing may touch members after it, since the
// object is gone.
void Window::report_close_request() {
  if (delegate_->close_requested(id_) == CloseAnswer::close) destroy();
}

// Removes every entry equal to `webview`; an id not in the list leaves it unchanged.
void Window::remove_webview(web::WebviewId webview) {
  std::erase(webviews_, webview);
}

}  // namespace orvik::platform
