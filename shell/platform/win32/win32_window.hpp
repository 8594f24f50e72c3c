#pragma once
// A window as a top-level Win32 window. Windows speaks physical pixels; the window's state and
// the changes it takes are logical pixels (physical ones divided by the scale factor of the
// window's monitor), its events physical ones.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/win32/win32_compat.hpp"
#include "platform/win32/win32_resize_borders.hpp"
#include "platform/window.hpp"

struct ITaskbarList3;

namespace orvik::platform::win32 {

inline constexpr wchar_t window_class[] = L"ORVIK_WINDOW";
// The icon group of the executable's resources that windows show unless given another icon.
inline constexpr WORD application_icon_resource = 32512;

struct WindowHooks {
  // The native window is gone; runs from its last message, and the object is gone after it.
  std::function<void(web::WindowId)> gone;
  // The application-wide theme, which windows without a theme of their own follow first.
  std::function<std::optional<Theme>()> app_theme;
  // The keyboard shortcuts of the window's menu bar, handed to the event loop (nullptr: none).
  std::function<void(HWND, HACCEL)> accelerators;
};

class Win32WindowObject final : public Window {
 public:
  Win32WindowObject(const UiThread& ui_thread, web::WindowId id, const WindowSpec& spec, WindowDelegate& delegate,
                    WindowHooks hooks);
  ~Win32WindowObject() override;

  HWND native() const { return window_; }
  // Physical pixels per logical one.
  double scale() const;

  // Makes `bar` the window's menu bar (nullptr: none); `command` hears the ids of its items,
  // chosen from the bar or by one of `accelerators`.
  void set_menu_bar(HMENU bar, HACCEL accelerators, std::function<void(WORD)> command);
  HMENU menu_bar() const { return menu_bar_; }
  // The system setting or the application's theme changed: evaluate the theme again.
  void follow_theme(bool report_change, bool repaint = false);

 private:
  web::Size do_inner_size() const override;
  double do_scale_factor() const override;
  WindowState do_state(Placement placement) const override;
  void do_apply(const WindowChange& change) override;
  void do_destroy() override;

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

  void set_flag(WindowFlag flag, bool on);
  DWORD style_now() const;
  DWORD ex_style_now() const;
  void restyle();
  void refresh_resize_borders();
  void set_fullscreen(bool on);
  void set_icon(const RgbaImage& image);
  // The outer size in physical pixels for a client area of `client` logical pixels.
  SIZE outer_for(web::Size client) const;
  void min_max_info(MINMAXINFO& info) const;
  ITaskbarList3* taskbar();

  HWND window_ = nullptr;
  WindowHooks hooks_;
  // What Windows does not keep itself, or keeps in more than one place.
  bool decorated_ = true;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool closable_ = true;
  bool shadow_ = true;
  bool always_on_top_ = false;
  bool always_on_bottom_ = false;
  bool skip_taskbar_ = false;
  bool focusable_ = true;
  bool ignore_cursor_events_ = false;
  bool cursor_visible_ = true;
  bool cursor_grab_ = false;
  bool maximize_when_shown_ = false;
  CursorIcon cursor_icon_ = CursorIcon::default_;
  std::optional<web::Size> min_size_, max_size_;  // logical client sizes
  HBRUSH background_ = nullptr;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HMENU menu_bar_ = nullptr;
  std::function<void(WORD)> menu_command_;
  std::optional<Theme> requested_theme_;
  Theme theme_ = Theme::light;
  web::Size inner_size_;  // physical, as last reported
  std::optional<POINT> outer_position_;
  double reported_scale_ = 1;
  // Where a full-screen window returns to.
  struct Restore {
    WINDOWPLACEMENT placement{};
    bool was_maximized = false;
  };
  std::optional<Restore> fullscreen_;
  std::unique_ptr<ResizeBorders> resize_borders_;
  ITaskbarList3* taskbar_ = nullptr;
  bool creating_ = true;
};

}  // namespace orvik::platform::win32
