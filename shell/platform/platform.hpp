#pragma once
// The platform layer's backend factory: the event loop, posting to the UI thread, system
// services and screens; and one object per native thing it creates (window, web view, menu,
// tray). Public non-virtual operations check thread affinity and forward to the backend's
// private implementation (gtk, headless; win32 later).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "web/document.hpp"
#include "web/flavour.hpp"
#include "web/http.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "platform/menu.hpp"
#include "platform/monitor.hpp"
#include "platform/tray.hpp"
#include "platform/ui_thread.hpp"
#include "platform/webview.hpp"
#include "platform/window.hpp"
#include "support/result.hpp"

namespace orvik::platform {

class Platform {
 public:
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  const web::Flavour& flavour() const { return *flavour_; }
  const UiThread& ui_thread() const { return ui_thread_; }

  // --- event loop (UI thread) ---
  // Creates the native event loop on the calling thread (the main thread), which becomes the UI
  // thread. Fails when the toolkit cannot start (no display, for example).
  Status create_event_loop();
  // Runs the loop on the calling thread, which becomes the UI thread; `on_ready` runs once when
  // the loop is up. Returns the code given to exit().
  int run(std::function<void()> on_ready);
  void exit(int code);
  // From any thread: ends the event loop with `code`, or the process at once when no loop runs.
  void end_process(int code);
  // From any thread: runs `task` on the UI thread, in one posting order across all threads.
  // Never runs it at once, not even when called on the UI thread, so a task never runs under the
  // locks of the code that posted it.
  void post_to_ui(std::function<void()> task);
  bool on_ui_thread() const { return ui_thread_.is_current(); }

  // --- native objects (UI thread) ---
  // The backend owns windows and web views: each is valid until its window's delegate hears
  // `Destroyed`. The delegate outlives what reports to it.
  Result<Window*> create_window(const WindowSpec& spec, WindowDelegate& delegate);
  Result<WebView*> create_webview(web::WindowId window, WebviewOptions options, WebviewDelegate& delegate);
  // Closes one web view; its window stays. Fails when either is unknown.
  Status close_webview(web::WebviewId webview);
  // Moves a web view with its bounds into another window. Fails when either is unknown.
  Status move_webview(web::WebviewId webview, web::WindowId window);
  Window* window(web::WindowId id) const;
  WebView* webview(web::WebviewId id) const;
  // Menus and tray icons belong to the caller.
  Result<std::unique_ptr<Menu>> create_menu(MenuSpec spec, MenuDelegate& delegate);
  Result<std::unique_ptr<Tray>> create_tray(const TraySpec& spec, TrayDelegate& delegate);
  // The theme of the whole application, which windows without a theme of their own follow;
  // none: the system's.
  void set_app_theme(std::optional<Theme> theme);
  // The screens, the primary one first.
  std::vector<Monitor> monitors() const;
  // Where the mouse pointer is on the virtual desktop (logical pixels); fails when the system
  // cannot tell.
  Result<web::Position> cursor_position() const;

  // --- system services (any thread) ---
  void fill_random(std::span<std::uint8_t> bytes) const { do_fill_random(bytes); }
  // The user's data folder (XDG data home; the local application data folder on Windows).
  Result<std::filesystem::path> user_data_dir() const { return do_user_data_dir(); }
  // The application icon embedded in the executable at the system's large-icon size.
  std::optional<RgbaImage> default_window_icon() const { return do_default_window_icon(); }

 protected:
  explicit Platform(const web::Flavour& flavour) : flavour_(&flavour) {}
  // Marks the calling thread as the UI thread; backends call it when their loop starts.
  void bind_ui_thread() { ui_thread_.bind(); }
  template <class Kind>
  web::Handle<Kind> next_handle() {
    return web::Handle<Kind>{next_handle_++};
  }
  // Backends keep what they create here.
  Window& adopt(std::unique_ptr<Window> window);
  WebView& adopt(std::unique_ptr<WebView> webview);
  // A web view the backend made outside create_webview (one a page opened) joins the table and
  // its window's list, and goes with that window.
  WebView& adopt(std::unique_ptr<WebView> webview, Window& window);
  // A native window is gone: it leaves the tables with its web views, then its delegate hears
  // `Destroyed`.
  void window_gone(web::WindowId window);
  // A window's client area changed size: web views that follow it keep their fractions.
  void follow_resize(web::WindowId window, web::Size before, web::Size now);
  // Files dragged over a web view whose file drops are on: the drag is reported as an event of
  // the window that holds the web view now. Nothing when the web view is gone.
  void report_file_drag(web::WebviewId webview, const WindowEvent& event);

 private:
  virtual Status do_create_event_loop() = 0;
  virtual int do_run(std::function<void()> on_ready) = 0;
  virtual void do_exit(int code) = 0;
  virtual void do_post_to_ui(std::function<void()> task) = 0;
  virtual Result<Window*> do_create_window(const WindowSpec& spec, WindowDelegate& delegate) = 0;
  virtual Result<WebView*> do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) = 0;
  // The native side of close_webview and move_webview; the tables are kept by the base.
  virtual void do_close_webview(WebView& webview, Window& window) = 0;
  virtual void do_move_webview(WebView& webview, Window& from, Window& to) = 0;
  virtual Result<std::unique_ptr<Menu>> do_create_menu(MenuSpec spec, MenuDelegate& delegate) = 0;
  virtual Result<std::unique_ptr<Tray>> do_create_tray(const TraySpec& spec, TrayDelegate& delegate) = 0;
  virtual void do_set_app_theme(std::optional<Theme> theme) = 0;
  virtual std::vector<Monitor> do_monitors() const = 0;
  virtual Result<web::Position> do_cursor_position() const = 0;
  virtual void do_fill_random(std::span<std::uint8_t> bytes) const = 0;
  virtual Result<std::filesystem::path> do_user_data_dir() const = 0;
  virtual std::optional<RgbaImage> do_default_window_icon() const = 0;

  const web::Flavour* flavour_;
  UiThread ui_thread_;
  std::atomic<bool> loop_alive_{false};
  std::uint64_t next_handle_ = 1;
  std::map<web::WindowId, std::unique_ptr<Window>> windows_;
  std::map<web::WebviewId, std::unique_ptr<WebView>> webviews_;
};

// Settings every backend takes from the program.
struct BackendSettings {
  // The application identifier (reverse domain name): docks match windows to the desktop entry
  // named after it.
  std::string program_identifier;
};

// The backend this build was configured with (ORVIK_BACKEND); the chosen backend's library
// provides it.
std::unique_ptr<Platform> make_chosen_backend(const BackendSettings& settings);

}  // namespace orvik::platform
