#pragma once
// The headless backend: windows, web views, menus, tray icons and the event loop simulated in
// memory, so that everything above the platform layer can be tested without a display. It
// records what the shell asks of the engine (scripts, schemes, evaluations) and lets a test act
// as a page or the window system: send a scheme request, post a message, raise a window event,
// ask for a window to close, and pump the UI queue.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/browsing/new_window_rules.hpp"
#include "platform/headless/headless_menu.hpp"
#include "platform/headless/headless_tray.hpp"
#include "platform/headless/headless_webview.hpp"
#include "platform/headless/headless_window.hpp"
#include "platform/page_windows.hpp"
#include "platform/platform.hpp"
#include "platform/rules/theme_rules.hpp"
#include "support/random.hpp"

namespace orvik::platform {

class HeadlessPlatform final : public Platform {
 public:
  using Window = HeadlessWindow;
  using Webview = HeadlessWebview;
  struct Settings {
    // The flavour of the backend this one stands in for: a Windows build's program runs the
    // Win32 backend, every other build's the GTK one.
#ifdef _WIN32
    const web::Flavour* flavour = &web::windows_flavour();
#else
    const web::Flavour* flavour = &web::unix_flavour();
#endif
    std::filesystem::path user_data_dir = std::filesystem::temp_directory_path() / "orvik-headless";
    std::optional<RgbaImage> default_window_icon;
    RandomFill random;  // empty: a fixed-seed generator, so runs repeat
    // How long run() and request() wait for work posted from other threads.
    std::chrono::milliseconds idle_timeout{10'000};
    // Makes create_event_loop() fail with this text, as a toolkit without a display would.
    std::optional<std::string> event_loop_failure;
    std::vector<Monitor> monitors;  // empty: one full-HD primary screen
    // Where the pointer is; none: the system cannot tell.
    std::optional<web::Position> cursor = web::Position{0, 0};
    // What the simulated desktop says of light and dark (by default: light).
    DesktopThemeReading desktop_theme{};
  };

  HeadlessPlatform() : HeadlessPlatform(Settings{}) {}
  explicit HeadlessPlatform(Settings settings);
  ~HeadlessPlatform() override;

  // --- inspection ---
  std::vector<web::WindowId> window_ids() const;
  HeadlessWindow* window(web::WindowId id) const;
  // The window that holds the web view labelled `label` (the shell gives a window's first web
  // view the window's label).
  HeadlessWindow* window_by_label(std::string_view label) const;
  HeadlessWebview* webview(web::WebviewId id) const;
  std::optional<int> exit_code() const { return exit_code_; }
  // The live menus, in the order they were made.
  const std::vector<HeadlessMenu*>& menus() const { return menus_; }
  // The menu that is the bar of `window`, if one is.
  HeadlessMenu* menu_bar(web::WindowId window) const;
  // The application theme last set; none: the system's.
  std::optional<Theme> app_theme() const { return app_theme_; }
  const DesktopThemeReading& desktop_theme() const { return settings_.desktop_theme; }
  std::size_t queued_tasks() const;

  // --- acting as the user, the window system or a page ---
  // Runs every queued UI task, including those queued meanwhile, then returns.
  void run_until_idle();
  // Waits (pumping the UI queue) until `done` holds or the idle timeout passes.
  bool pump_until(const std::function<bool()>& done);
  // Sends a request to the web view's handler of the scheme that the address names (in the
  // flavour's address form), waits for the answer and returns it; nothing if none came (the
  // request was dropped unanswered, or nothing answered within the idle timeout).
  std::optional<web::HttpResponse> send_scheme_request(web::WebviewId webview, web::HttpRequest request);
  // A message posted by a document; a message naming no document (token 0) comes from the main
  // frame's current document.
  void post_message(web::WebviewId webview, PostedMessage message);
  // The frame gets a new document at `url` (the old one is gone); returns the new document.
  web::DocumentId navigate(web::WebviewId webview, web::FrameId frame, std::string url);
  // A child frame appears with a document at `url`; returns that document.
  web::DocumentId add_child_frame(web::WebviewId webview, std::string url);
  // The frame and its document go.
  void remove_frame(web::WebviewId webview, web::FrameId frame);
  // The user asks to close the window (title-bar button); handled as a queued UI task.
  void request_close(web::WindowId window);
  // The window system reports `event` for the window, as a queued UI task.
  void raise_window_event(web::WindowId window, WindowEvent event);
  // Another program drags files over the web view (one of the four file-drag events, the
  // position relative to the web view), as a queued UI task. With the web view's file drops on, its
  // window reports the event; otherwise the engine handles the drag itself (engine_drags counts it).
  void drag_files(web::WebviewId webview, WindowEvent event);
  // The desktop's light or dark preference changes: every window evaluates its theme again.
  void set_desktop_theme(DesktopThemeReading reading);
  // The page in `opener` opens a window (window.open, target=_blank) while at `opener_url`, with
  // the routing and the rate limit of the real backends. A page of the live origin gets a related
  // web view in a new window (returned; its options are those the opener's delegate makes of
  // the opener's, and that delegate is told); another web address is recorded in external_opens().
  std::optional<web::WebviewId> open_window_from_page(web::WebviewId opener, const std::string& opener_url,
                                                 const std::string& target_url);
  const std::vector<std::string>& external_opens() const { return external_opens_; }

  // The native window is gone (HeadlessWindow::destroy).
  void window_destroyed(web::WindowId window);

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override;
  void do_post_to_ui(std::function<void()> task) override;
  Result<platform::Window*> do_create_window(const WindowSpec& spec, WindowDelegate& delegate) override;
  Result<WebView*> do_create_webview(platform::Window& window, WebviewOptions options,
                                     WebviewDelegate& delegate) override;
  void do_close_webview(WebView& /*webview*/, platform::Window& /*window*/) override {}
  void do_move_webview(WebView& /*webview*/, platform::Window& /*from*/, platform::Window& /*to*/) override {}
  Result<std::unique_ptr<Menu>> do_create_menu(MenuSpec spec, MenuDelegate& delegate) override;
  Result<std::unique_ptr<Tray>> do_create_tray(const TraySpec& spec, TrayDelegate& delegate) override;
  void do_set_app_theme(std::optional<Theme> theme) override;
  void follow_themes();
  std::vector<Monitor> do_monitors() const override;
  Result<web::Position> do_cursor_position() const override;
  void do_fill_random(std::span<std::uint8_t> bytes) const override;
  Result<std::filesystem::path> do_user_data_dir() const override;
  std::optional<RgbaImage> do_default_window_icon() const override;

  bool run_one_task(std::chrono::milliseconds wait);
  HeadlessWebview& make_webview(web::WindowId window, WebviewOptions options, WebviewDelegate& delegate, std::string url);
  const SchemeHandler* handler_for(const HeadlessWebview& view, std::string_view uri) const;

  Settings settings_;
  mutable std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<std::function<void()>> queue_;
  std::vector<web::WindowId> window_ids_;
  std::uint64_t next_token_ = 1;
  std::optional<int> exit_code_;
  browsing::PopupLimiter popup_limiter_;
  std::size_t popup_windows_ = 0;
  std::vector<std::string> external_opens_;
  PageWindows page_windows_;
  std::vector<HeadlessMenu*> menus_;
  std::optional<Theme> app_theme_;
  mutable std::mutex random_mutex_;
  mutable std::uint64_t random_state_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace orvik::platform
