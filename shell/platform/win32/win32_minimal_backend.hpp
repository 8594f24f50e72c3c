#pragma once
// A minimal Win32 backend: the event loop with UI-thread posting through a message-only window,
// plain top-level windows, and web view creation as far as the engine's environment (which, with
// no engine runtime installed, is the missing-engine path). Menus and trays are refused. The full
// backend replaces it; until then it lets the Windows program and its tests run.

#include <windows.h>

#include <deque>
#include <mutex>

#include "platform/platform.hpp"

namespace orvik::platform::win32 {

class MinimalPlatform final : public Platform {
 public:
  explicit MinimalPlatform(const BackendSettings& settings);
  ~MinimalPlatform() override;
  // A native window is gone (its WM_DESTROY).
  void window_destroyed(web::WindowId window) { window_gone(window); }

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override;
  void do_post_to_ui(std::function<void()> task) override;
  Result<Window*> do_create_window(const WindowSpec& spec, WindowDelegate& delegate) override;
  Result<WebView*> do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) override;
  void do_close_webview(WebView&, Window&) override {}
  void do_move_webview(WebView&, Window&, Window&) override {}
  Result<std::unique_ptr<Menu>> do_create_menu(MenuSpec spec, MenuDelegate& delegate) override;
  Result<std::unique_ptr<Tray>> do_create_tray(const TraySpec& spec, TrayDelegate& delegate) override;
  void do_set_app_theme(std::optional<Theme> theme) override;
  std::vector<Monitor> do_monitors() const override;
  Result<web::Position> do_cursor_position() const override;
  void do_fill_random(std::span<std::uint8_t> bytes) const override;
  Result<std::filesystem::path> do_user_data_dir() const override;
  std::optional<RgbaImage> do_default_window_icon() const override;

  static LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_queued();

  BackendSettings settings_;
  HWND queue_window_ = nullptr;
  std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  int exit_code_ = 0;
  bool com_started_ = false;
};

}  // namespace orvik::platform::win32
