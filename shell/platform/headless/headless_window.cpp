#include "platform/headless/headless_window.hpp"

#include "platform/headless/headless_backend.hpp"

namespace orvik::platform {

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, web::WindowId id, WindowSpec spec, WindowDelegate& delegate)
    : Window(platform.ui_thread(), id, delegate), platform_(platform), spec_(std::move(spec)), size_(spec_.size) {}

void HeadlessWindow::raise(const WindowEvent& event) {
  if (std::holds_alternative<window_event::Destroyed>(event)) {
    destroy();
    return;
  }
  if (const auto* resized = std::get_if<window_event::Resized>(&event)) size_ = resized->inner_size;
  if (const auto* scaled = std::get_if<window_event::ScaleFactorChanged>(&event)) {
    scale_factor_ = scaled->scale_factor;
    size_ = scaled->inner_size;
  }
  report(event);
}

void HeadlessWindow::do_destroy() {
  platform_.window_destroyed(id());
}

}  // namespace orvik::platform
