#include "platform/platform.hpp"

#include <cassert>

namespace orvik::platform {

Status Platform::create_event_loop() {
  bind_ui_thread();
  return do_create_event_loop();
}

int Platform::run(std::function<void()> on_ready) {
  bind_ui_thread();
  return do_run(std::move(on_ready));
}

void Platform::exit(int code) {
  assert(on_ui_thread());
  do_exit(code);
}

void Platform::post_to_ui(std::function<void()> task) {
  do_post_to_ui(std::move(task));
}

bool Platform::on_ui_thread() const {
  return ui_thread_ == std::this_thread::get_id();
}

void Platform::set_window_event_handler(WindowEventHandler handler) {
  window_events_ = std::move(handler);
}

Result<WindowId> Platform::create_window(const config::WindowEntry& entry,
                                         const std::optional<RgbaImage>& icon) {
  assert(on_ui_thread());
  return do_create_window(entry, icon);
}

Result<WebviewId> Platform::create_webview(WindowId window, WebviewOptions options) {
  assert(on_ui_thread());
  return do_create_webview(window, std::move(options));
}

void Platform::destroy_window(WindowId window) {
  assert(on_ui_thread());
  do_destroy_window(window);
}

void Platform::deliver(WebviewId webview, DocumentId document, DocumentDelivery delivery) {
  assert(on_ui_thread());
  do_deliver(webview, document, std::move(delivery));
}

std::optional<DocumentInfo> Platform::main_document(WebviewId webview) const {
  assert(on_ui_thread());
  return do_main_document(webview);
}

void Platform::raise_window_event(WindowId window, WindowEvent event) {
  if (window_events_) window_events_(window, event);
}

}  // namespace orvik::platform
