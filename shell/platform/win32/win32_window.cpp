/*
 * Backs the platform's top-level window with a native Win32 window. The class is registered once,
 * and each window is created with the default procedure; the object then attaches itself through
 * GWLP_USERDATA and installs `procedure`, which hands messages to `handle`. Flags such as
 * decorated_, resizable_ or fullscreen_ live in fields, and `style_now`/`ex_style_now` turn them
 * into styles that `restyle` pushes to the window. `set_flag` and `do_apply` carry out each
 * requested change. `handle` reports size, move, focus, scale and theme events, but none while
 * `creating_` is set, and on WM_NCDESTROY it detaches and calls hooks_.gone. Requested lengths are
 * logical and are multiplied by the window's DPI over 96.
 */
#include "platform/win32/win32_window.hpp"

#include <shobjidl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rules/toolkit_number.hpp"
#include "platform/win32/win32_icon.hpp"
#include "platform/win32/win32_theme.hpp"

namespace orvik::platform::win32 {
namespace {

// Merges several lambdas into one overload set, so that the std::visit in do_apply picks the
// lambda whose parameter matches the change's kind.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

void register_window_class() {
  // The static local runs this lambda once per process, however many windows are built. An
  // existing class counts as registered; the result is not checked here, so a failed registration
  // shows up only as CreateWindowExW failing in the constructor.
  static const bool registered = [] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.style = CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = DefWindowProcW;  // replaced per window once its object is attached
    type.hInstance = instance;
    // The application icon at the system's large and small sizes, for windows given no other.
    type.hIcon = resource_icon(application_icon_resource, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    type.hIconSm =
        resource_icon(application_icon_resource, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 convention: a system colour index plus one stands for that colour's brush.
    type.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    type.lpszClassName = window_class;
    return RegisterClassExW(&type) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

// Several cursor kinds share one system cursor, for example grab and grabbing both give the hand,
// and any kind not listed gets the arrow.
LPCWSTR cursor_resource(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::crosshair: return IDC_CROSS;
    case CursorIcon::hand:
    case CursorIcon::grab:
    case CursorIcon::grabbing: return IDC_HAND;
    case CursorIcon::move:
    case CursorIcon::all_scroll: return IDC_SIZEALL;
    case CursorIcon::text:
    case CursorIcon::vertical_text: return IDC_IBEAM;
    case CursorIcon::wait: return IDC_WAIT;
    case CursorIcon::help: return IDC_HELP;
    case CursorIcon::progress: return IDC_APPSTARTING;
    case CursorIcon::not_allowed:
    case CursorIcon::no_drop: return IDC_NO;
    case CursorIcon::e_resize:
    case CursorIcon::w_resize:
    case CursorIcon::ew_resize:
    case CursorIcon::col_resize: return IDC_SIZEWE;
    case CursorIcon::n_resize:
    case CursorIcon::s_resize:
    case CursorIcon::ns_resize:
    case CursorIcon::row_resize: return IDC_SIZENS;
    case CursorIcon::ne_resize:
    case CursorIcon::sw_resize:
    case CursorIcon::nesw_resize: return IDC_SIZENESW;
    case CursorIcon::nw_resize:
    case CursorIcon::se_resize:
    case CursorIcon::nwse_resize: return IDC_SIZENWSE;
    default: return IDC_ARROW;
  }
}

// Gives the non-client hit-test code that WM_NCLBUTTONDOWN needs to start sizing from that edge,
// for example north_east gives HTTOPRIGHT. The return after the switch is reached only by a value
// outside the enum.
WPARAM hit_code(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::east: return HTRIGHT;
    case ResizeDirection::north: return HTTOP;
    case ResizeDirection::north_east: return HTTOPRIGHT;
    case ResizeDirection::north_west: return HTTOPLEFT;
    case ResizeDirection::south: return HTBOTTOM;
    case ResizeDirection::south_east: return HTBOTTOMRIGHT;
    case ResizeDirection::south_west: return HTBOTTOMLEFT;
    case ResizeDirection::west: return HTLEFT;
  }
  return HTBOTTOMRIGHT;
}

// Starts one of the system's move or resize loops from where the pointer is.
void begin_pointer_loop(HWND window, WPARAM code) {
  POINT point{};
  GetCursorPos(&point);
  // The capture is released so that the system's modal move or size loop can take the mouse, and
  // the posted press then acts as if it landed on the caption or border.
  ReleaseCapture();
  PostMessageW(window, WM_NCLBUTTONDOWN, code, MAKELPARAM(point.x, point.y));
}

// A logical length in physical pixels, or nothing when Windows cannot hold it.
std::optional<int> physical_length(double logical, double scale) {
  // Example: 100 logical pixels at scale 1.5 give 150 physical pixels.
  return checked_toolkit_int(logical * scale);
}

// A logical side in physical pixels, no longer than Windows keeps; 0 for what is no number.
int physical_side(double logical, double scale) {
  // Capping before the check turns an oversized request into the largest side Windows keeps
  // instead of a failure. Example: 800 at scale 1.25 gives 1000.
  return checked_toolkit_size(std::min(logical * scale, toolkit_coordinate_max)).value_or(0);
}

}  // namespace

Win32WindowObject::Win32WindowObject(const UiThread& ui_thread, web::WindowId id, const WindowSpec& spec,
                                     WindowDelegate& delegate, WindowHooks hooks)
    : Window(ui_thread, id, delegate), hooks_(std::move(hooks)), shadow_(spec.shadow), requested_theme_(spec.theme) {
  register_window_class();
  HWND created = CreateWindowExW(0, window_class, L"", style_now(), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // When creation fails, window_ stays null and the object exists without a window; do_inner_size
  // and do_state check for that case.
  if (!created) return;
  window_ = created;
  // The object is attached before the procedure is swapped, so the first message `procedure` sees
  // already finds it. Messages sent during CreateWindowExW went to DefWindowProcW and never reach
  // `handle`.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
  // Seeds the factor that WM_DPICHANGED compares against, so only a real change is reported.
  reported_scale_ = scale();
  // The theme is evaluated, not reported: no page listens yet.
  follow_theme(false);
  // The frame first, then the first size (Windows sizes the frame, so the client area comes out
  // right only once the frame is known), then the place, then the states that leave the normal
  // size and place to return to.
  std::vector<WindowChange> states;
  for (const WindowChange& change : creation_changes(spec)) {
    // Maximized and fullscreen are held back until after the size and place, so the restored
    // placement they keep is the requested one.
    const auto* flag = std::get_if<window_change::Flag>(&change);
    if (flag && (flag->flag == WindowFlag::maximized || flag->flag == WindowFlag::fullscreen)) {
      states.push_back(change);
    } else {
      do_apply(change);
    }
  }
  do_apply(window_change::Size{spec.size});
  // Centering measures the current frame, so it must follow the size, and it is skipped when an
  // explicit position was given.
  if (spec.center && !spec.position) do_apply(window_change::Center{});
  for (const WindowChange& change : states) do_apply(change);
  if (spec.visible) {
    // set_flag(maximized) on the still hidden window only records the wish; it is taken and
    // cleared here.
    const bool maximized = std::exchange(maximize_when_shown_, false);
    ShowWindow(window_, maximized ? SW_SHOWMAXIMIZED : spec.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
    // Showing a WS_EX_APPWINDOW window gives it a taskbar button again, so the tab is removed
    // after ShowWindow.
    if (skip_taskbar_) set_flag(WindowFlag::skip_taskbar, true);
  }
  RECT client{};
  GetClientRect(window_, &client);
  // Seeds the values WM_SIZE and WM_MOVE compare against, so changes made during construction are
  // not reported later as new.
  inner_size_ = {static_cast<double>(client.right), static_cast<double>(client.bottom)};
  RECT frame{};
  GetWindowRect(window_, &frame);
  outer_position_ = POINT{frame.left, frame.top};
  // From here on, size, move, focus and theme events reach the delegate.
  creating_ = false;
}

Win32WindowObject::~Win32WindowObject() {
  // The borders are made over window_, so they go before the window does.
  resize_borders_.reset();
  if (window_) {
    // Nothing the native window still says reaches this object.
    // The backend may be going too: its event loop is not told.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (menu_bar_) SetMenu(window_, nullptr);  // the menu belongs to its menu object
    // With the user data cleared, WM_NCDESTROY finds no object in `procedure`, so hooks_.gone is
    // not called from here.
    DestroyWindow(window_);
  }
  // The cursor clip is global to the desktop, so it is released when the window that set it goes.
  if (cursor_grab_) ClipCursor(nullptr);
  // The taskbar list, brush and icons were created by this object and are freed once here.
  if (taskbar_) taskbar_->Release();
  if (background_) DeleteObject(background_);
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
}

double Win32WindowObject::scale() const {
  // Example: a window at 144 DPI gives 144 / 96 = 1.5.
  return compat::dpi_for_window(window_) / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
}

void Win32WindowObject::set_menu_bar(HMENU bar, HACCEL accelerators, std::function<void(WORD)> command) {
  menu_bar_ = bar;
  menu_command_ = std::move(command);
  if (window_) {
    // The accelerator table goes to the hooks along with the window; menu_command_ later receives
    // the command ids of WM_COMMAND.
    SetMenu(window_, bar);
    if (hooks_.accelerators) hooks_.accelerators(window_, accelerators);
  }
}

// Physical, as the size events report it.
web::Size Win32WindowObject::do_inner_size() const {
  RECT client{};
  // Without a window the size is 0 by 0. A client rectangle starts at 0,0, so its right and bottom
  // are the width and height.
  if (window_) GetClientRect(window_, &client);
  return {static_cast<double>(client.right), static_cast<double>(client.bottom)};
}

double Win32WindowObject::do_scale_factor() const {
  return scale();
}

WindowState Win32WindowObject::do_state(Placement) const {
  WindowState state;
  if (!window_) return state;
  const double factor = scale();
  const int length = GetWindowTextLengthW(window_);
  // One more character is allocated for the terminator, and the string is cut to the count
  // actually copied, in case the title changed between the two calls.
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(window_, title.data(), length + 1)));
  state.title = compat::narrow(title);
  state.theme = theme_;
  state.scale_factor = factor;
  RECT client{};
  GetClientRect(window_, &client);
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  // Physical values are divided back to logical ones; a client area 1500 pixels wide at 1.5 is
  // reported as 1000.
  state.inner = {{origin.x / factor, origin.y / factor}, {client.right / factor, client.bottom / factor}};
  RECT frame{};
  GetWindowRect(window_, &frame);
  state.outer = {{frame.left / factor, frame.top / factor},
                 {(frame.right - frame.left) / factor, (frame.bottom - frame.top) / factor}};
  state.fullscreen = fullscreen_.has_value();
  state.minimized = IsIconic(window_) != FALSE;
  state.maximized = IsZoomed(window_) != FALSE;
  state.focused = GetForegroundWindow() == window_;
  state.decorated = decorated_;
  state.resizable = resizable_;
  state.maximizable = maximizable_;
  state.minimizable = minimizable_;
  state.closable = closable_;
  state.visible = IsWindowVisible(window_) != FALSE;
  state.enabled = IsWindowEnabled(window_) != FALSE;
  state.always_on_top = always_on_top_;
  return state;
}

DWORD Win32WindowObject::style_now() const {
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_SYSMENU;
  // Fullscreen wins over every flag: a bare popup with no caption or sizing frame. WS_SYSMENU
  // stays in every case, so the system menu and its Close item exist.
  if (fullscreen_) return style | WS_POPUP;
  style |= decorated_ ? WS_CAPTION : WS_POPUP;
  if (resizable_) style |= WS_THICKFRAME;
  if (maximizable_) style |= WS_MAXIMIZEBOX;
  if (minimizable_) style |= WS_MINIMIZEBOX;
  return style;
}

DWORD Win32WindowObject::ex_style_now() const {
  DWORD style = WS_EX_APPWINDOW;
  if (always_on_top_) style |= WS_EX_TOPMOST;
  if (!focusable_) style |= WS_EX_NOACTIVATE;
  // A layered, transparent window lets clicks pass to whatever lies below it.
  if (ignore_cursor_events_) style |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
  return style;
}

// New styles keep the window's state bits; the frame is measured again.
void Win32WindowObject::restyle() {
  // These bits belong to the window's current state, not to the flags, and are carried over so
  // that restyling does not hide, restore or enable the window.
  constexpr DWORD kept = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;
  const auto current = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>((current & kept) | style_now()));
  SetWindowLongPtrW(window_, GWL_EXSTYLE, static_cast<LONG_PTR>(ex_style_now()));
  // A layered window is not drawn until it has attributes; alpha 255 keeps it fully opaque.
  if (ignore_cursor_events_) SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
  // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again and redraw the frame for the new
  // styles.
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  // Greying the system menu's Close item also disables the caption's close button.
  EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | (closable_ ? MF_ENABLED : MF_GRAYED));
  refresh_resize_borders();
}

// A resizable window without decorations has borders to resize it by; any other has none.
void Win32WindowObject::refresh_resize_borders() {
  const bool wanted = resizable_ && !decorated_ && !fullscreen_;
  if (!wanted) {
    resize_borders_.reset();
  } else if (!resize_borders_) {
    // shadow_ is passed at creation and again on later changes, so the borders follow the shadow
    // flag.
    resize_borders_ = std::make_unique<ResizeBorders>(window_, shadow_);
  } else {
    resize_borders_->set_top_edge_only(shadow_);
  }
  // The system's shadow around a frameless window.
  if (!decorated_) compat::extend_frame_into_client(window_, shadow_ ? 1 : 0);
}

// Converts a logical client size into the physical size of the whole window. Example: 800 by 600
// at 1.25 gives 1000 by 750, plus the frame, the caption and the menu row when decorated.
SIZE Win32WindowObject::outer_for(web::Size client) const {
  const double factor = scale();
  RECT rect{0, 0, physical_side(client.width, factor), physical_side(client.height, factor)};
  // Without decorations the client area is the whole window.
  if (decorated_ && !fullscreen_) {
    // The menu bar is part of the non-client area, so it adds to the outer height when present.
    compat::adjust_window_rect_for_dpi(&rect, style_now(), menu_bar_ ? TRUE : FALSE, ex_style_now(),
                                       compat::dpi_for_window(window_));
  }
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Windows keeps track limits as outer physical sizes, so the logical limits are converted on every
// query and follow DPI and decoration changes. A limit left unset keeps the system's value.
void Win32WindowObject::min_max_info(MINMAXINFO& info) const {
  if (min_size_) {
    const SIZE outer = outer_for(*min_size_);
    info.ptMinTrackSize = {outer.cx, outer.cy};
  }
  if (max_size_) {
    const SIZE outer = outer_for(*max_size_);
    info.ptMaxTrackSize = {outer.cx, outer.cy};
  }
}

ITaskbarList3* Win32WindowObject::taskbar() {
  // Created on first use. On a thread without COM, or when HrInit fails, the call returns null,
  // creation is tried again next time, and the taskbar features are skipped.
  if (!taskbar_) {
    void* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &list))) {
      taskbar_ = static_cast<ITaskbarList3*>(list);
      if (FAILED(taskbar_->HrInit())) {
        taskbar_->Release();
        taskbar_ = nullptr;
      }
    }
  }
  return taskbar_;
}

void Win32WindowObject::set_fullscreen(bool on) {
  // A repeated request changes nothing, so the saved placement is not overwritten while already
  // fullscreen.
  if (on == fullscreen_.has_value()) return;
  if (on) {
    Restore restore;
    restore.placement.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(window_, &restore.placement);
    restore.was_maximized = IsZoomed(window_) != FALSE;
    // fullscreen_ is set before restyle because style_now reads it to drop the frame.
    fullscreen_ = restore;
    restyle();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    // The whole monitor, taskbar area included, unlike the work area used for centering.
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    return;
  }
  // The saved state is copied out before the reset, and restyle runs after the reset so the normal
  // styles return. The saved placement also carries whether the window was maximized.
  const Restore restore = *fullscreen_;
  fullscreen_.reset();
  restyle();
  SetWindowPlacement(window_, &restore.placement);
  SetWindowPos(window_, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

void Win32WindowObject::set_icon(const RgbaImage& image) {
  HICON big = icon_from_rgba(image);
  if (!big) return;
  // A separate copy gives each WM_SETICON slot its own handle, so the two can be destroyed apart.
  HICON small = CopyIcon(big);
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The old icons are destroyed only after the window holds the new ones.
  if (big_icon_) DestroyIcon(big_icon_);
  if (small_icon_) DestroyIcon(small_icon_);
  big_icon_ = big;
  small_icon_ = small;
}

void Win32WindowObject::set_flag(WindowFlag flag, bool on) {
  switch (flag) {
    case WindowFlag::resizable:
      resizable_ = on;
      restyle();
      break;
    case WindowFlag::maximizable:
      maximizable_ = on;
      restyle();
      break;
    case WindowFlag::minimizable:
      minimizable_ = on;
      restyle();
      break;
    case WindowFlag::closable:
      closable_ = on;
      restyle();
      break;
    case WindowFlag::decorations:
      decorated_ = on;
      restyle();
      break;
    case WindowFlag::shadow:
      shadow_ = on;
      refresh_resize_borders();
      break;
    case WindowFlag::always_on_top:
      always_on_top_ = on;
      // Top and bottom exclude each other, so setting one clears the other.
      if (on) always_on_bottom_ = false;
      SetWindowPos(window_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case WindowFlag::always_on_bottom:
      always_on_bottom_ = on;
      if (on) {
        always_on_top_ = false;
        // The window leaves the topmost band first; WM_WINDOWPOSCHANGING then keeps it at the
        // bottom.
        SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      }
      break;
    case WindowFlag::content_protected:
      compat::exclude_from_capture(window_, on);
      break;
    case WindowFlag::fullscreen:
    case WindowFlag::simple_fullscreen:
      set_fullscreen(on);
      break;
    case WindowFlag::focusable:
      focusable_ = on;
      restyle();
      break;
    case WindowFlag::skip_taskbar:
      skip_taskbar_ = on;
      // The flag is stored even without a taskbar list, and it is reapplied whenever the window is
      // shown.
      if (ITaskbarList3* list = taskbar()) {
        if (on) {
          list->DeleteTab(window_);
        } else {
          list->AddTab(window_);
        }
      }
      break;
    case WindowFlag::cursor_grab: {
      cursor_grab_ = on;
      RECT area{};
      GetClientRect(window_, &area);
      // Converts the client rectangle's two corners to screen coordinates; the clip is the client
      // area as it stands at this call.
      MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&area), 2);
      ClipCursor(on ? &area : nullptr);
      break;
    }
    case WindowFlag::cursor_visible:
      cursor_visible_ = on;
      // A null cursor hides the pointer; WM_SETCURSOR repeats the choice each time the pointer
      // moves over the client area.
      SetCursor(on ? LoadCursorW(nullptr, cursor_resource(cursor_icon_)) : nullptr);
      break;
    case WindowFlag::ignore_cursor_events:
      ignore_cursor_events_ = on;
      restyle();
      break;
    case WindowFlag::enabled:
      // Not stored; do_state reads the enabled state back from the window.
      EnableWindow(window_, on);
      break;
    case WindowFlag::visible:
      // Showing honours a maximize recorded while the window was hidden, and clears that record.
      ShowWindow(window_, !on ? SW_HIDE : std::exchange(maximize_when_shown_, false) ? SW_SHOWMAXIMIZED : SW_SHOW);
      if (on && skip_taskbar_) set_flag(WindowFlag::skip_taskbar, true);
      break;
    case WindowFlag::maximized:
      // A hidden window stays hidden: it comes back maximized, or restored, when shown.
      if (IsWindowVisible(window_)) {
        ShowWindow(window_, on ? SW_MAXIMIZE : SW_RESTORE);
      } else {
        maximize_when_shown_ = on;
      }
      break;
    case WindowFlag::minimized:
      ShowWindow(window_, on ? SW_MINIMIZE : SW_RESTORE);
      break;
    // Windows offers applications no way to pin a window to every virtual desktop.
    case WindowFlag::visible_on_all_workspaces:
      break;
  }
}

void Win32WindowObject::do_apply(const WindowChange& change) {
  namespace change_kind = window_change;
  std::visit(
      Overloaded{
          [this](const change_kind::Flag& setting) { set_flag(setting.flag, setting.on); },
          [this](const change_kind::Title& title) { SetWindowTextW(window_, compat::wide(title.title).c_str()); },
          [this](const change_kind::Center&) {
            MONITORINFO monitor{};
            monitor.cbSize = sizeof(monitor);
            GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
            RECT frame{};
            GetWindowRect(window_, &frame);
            const RECT& area = monitor.rcWork;
            const LONG width = frame.right - frame.left;
            const LONG height = frame.bottom - frame.top;
            // Centers in the monitor's work area, so the taskbar is left clear. Example: a work
            // area 1920 wide and a frame 1000 wide put the left edge 460 in.
            SetWindowPos(window_, nullptr, area.left + (area.right - area.left - width) / 2,
                         area.top + (area.bottom - area.top - height) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          },
          [this](const change_kind::RequestAttention& attention) {
            FLASHWINFO flash{};
            flash.cbSize = sizeof(flash);
            flash.hwnd = window_;
            // No kind stops the flashing. Critical flashes both the caption and the taskbar button
            // until the window comes to the front; any other kind flashes the button once.
            if (!attention.kind) {
              flash.dwFlags = FLASHW_STOP;
            } else if (*attention.kind == AttentionKind::critical) {
              flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
            } else {
              flash.dwFlags = FLASHW_TRAY;
              flash.uCount = 1;
            }
            FlashWindowEx(&flash);
          },
          [this](const change_kind::Focus&) {
            // The window is restored first, since bringing a minimized window forward leaves it
            // minimized; the system may still refuse to give it the foreground.
            if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
            SetForegroundWindow(window_);
          },
          [this](const change_kind::Size& size) {
            // Non-positive sizes are ignored. The second check catches sides that came out 0, such
            // as a side that was no number.
            if (size.size.width <= 0 || size.size.height <= 0) return;
            const SIZE outer = outer_for(size.size);
            if (outer.cx <= 0 || outer.cy <= 0) return;
            SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          },
          [this](const change_kind::MinSize& min) {
            min_size_ = min.size;
            // The window grows to its new minimum at once.
            RECT frame{};
            GetWindowRect(window_, &frame);
            // Resizing to the current frame size passes through WM_GETMINMAXINFO, which clamps the
            // window to the new limits.
            SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          },
          [this](const change_kind::MaxSize& max) {
            max_size_ = max.size;
            RECT frame{};
            GetWindowRect(window_, &frame);
            SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
          },
          [this](const change_kind::Position& position) {
            const double factor = scale();
            const auto x = physical_length(position.position.x, factor);
            const auto y = physical_length(position.position.y, factor);
            // The frame's outer position, in logical pixels; if either coordinate cannot be
            // converted, the window is not moved.
            if (x && y) SetWindowPos(window_, nullptr, *x, *y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          },
          [this](const change_kind::CursorIconChange& icon) {
            cursor_icon_ = icon.icon;
            if (cursor_visible_) SetCursor(LoadCursorW(nullptr, cursor_resource(cursor_icon_)));
          },
          [this](const change_kind::CursorPosition& cursor) {
            const double factor = scale();
            const auto x = physical_length(cursor.position.x, factor);
            const auto y = physical_length(cursor.position.y, factor);
            if (!x || !y) return;
            POINT point{*x, *y};
            // The requested position is relative to the client area; SetCursorPos needs screen
            // coordinates.
            ClientToScreen(window_, &point);
            SetCursorPos(point.x, point.y);
          },
          [this](const change_kind::StartDragging&) { begin_pointer_loop(window_, HTCAPTION); },
          [this](const change_kind::StartResizeDragging& resize) {
            begin_pointer_loop(window_, hit_code(resize.direction));
          },
          // The taskbar shows no counts for desktop programs.
          [](const change_kind::BadgeCount&) {},
          [this](const change_kind::ProgressBar& progress) {
            ITaskbarList3* list = taskbar();
            if (!list) return;
            TBPFLAG state = TBPF_NOPROGRESS;
            switch (progress.status) {
              case ProgressStatus::none: state = TBPF_NOPROGRESS; break;
              case ProgressStatus::normal: state = TBPF_NORMAL; break;
              case ProgressStatus::indeterminate: state = TBPF_INDETERMINATE; break;
              case ProgressStatus::paused: state = TBPF_PAUSED; break;
              case ProgressStatus::error: state = TBPF_ERROR; break;
            }
            list->SetProgressState(window_, state);
            // The value is capped at 100. It is not sent for none or indeterminate, because
            // setting a value would switch an indeterminate bar back to normal.
            if (progress.progress && state != TBPF_NOPROGRESS && state != TBPF_INDETERMINATE) {
              list->SetProgressValue(window_, std::min<std::uint64_t>(*progress.progress, 100), 100);
            }
          },
          [this](const change_kind::Icon& icon) { set_icon(icon.image); },
          [this](const change_kind::OverlayIcon& overlay) {
            ITaskbarList3* list = taskbar();
            if (!list) return;
            // No image clears the overlay.
            HICON icon = overlay.image ? icon_from_rgba(*overlay.image) : nullptr;
            list->SetOverlayIcon(window_, icon, L"");
            // The taskbar keeps its own copy.
            if (icon) DestroyIcon(icon);
          },
          [this](const change_kind::BackgroundColor& color) {
            if (background_) DeleteObject(background_);
            // With no colour, WM_ERASEBKGND falls back to the class's window-colour brush.
            background_ = color.color ? CreateSolidBrush(RGB(color.color->red, color.color->green, color.color->blue))
                                      : nullptr;
            InvalidateRect(window_, nullptr, TRUE);
          },
          [this](const change_kind::ThemeChange& theme) {
            requested_theme_ = theme.theme;
            // The theme is reported to listeners and the title bar is repainted.
            follow_theme(true, true);
          },
          // Title-bar styles change only the frames of another system's windows.
          [](const change_kind::TitleBarStyle&) {},
      },
      change);
}

void Win32WindowObject::do_destroy() {
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY, and WM_NCDESTROY calls hooks_.gone.
  DestroyWindow(window_);  // the object is gone once the window's last message is handled
}

void Win32WindowObject::follow_theme(bool report_change, bool repaint) {
  // The window's own request is combined with the application's theme, when the hooks supply one.
  const Theme theme = evaluate_theme({requested_theme_, hooks_.app_theme ? hooks_.app_theme() : std::nullopt});
  // When reporting, an unchanged theme is skipped entirely; the constructor passes false, so the
  // theme is always applied at creation.
  if (report_change && theme == theme_) return;
  theme_ = theme;
  // Failures to switch the title bar are dropped; the theme is stored and reported all the same.
  apply_title_bar_theme(window_, theme, repaint);
  if (report_change && !creating_) report(window_event::ThemeChanged{theme});
}

LRESULT CALLBACK Win32WindowObject::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32WindowObject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Before the object is attached, or after it detaches, messages get default handling.
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT Win32WindowObject::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // The delegate decides; a window that closes is destroyed, and `this` with it.
      report_close_request();
      return 0;
    case WM_DESTROY:
      // The bar belongs to its menu object: Windows would destroy it with the window.
      if (menu_bar_) SetMenu(window_, nullptr);
      menu_bar_ = nullptr;
      menu_command_ = nullptr;
      break;
    case WM_NCDESTROY: {
      // The handle is kept locally because window_ is cleared next; the destructor then sees no
      // window to destroy.
      HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      if (hooks_.accelerators) hooks_.accelerators(window, nullptr);
      window_ = nullptr;
      resize_borders_.reset();
      const LRESULT result = DefWindowProcW(window, message, wparam, lparam);
      // hooks_.gone may delete this object, so it runs last and the result comes from a local.
      hooks_.gone(id());  // the object is gone after this
      return result;
    }
    case WM_SIZE: {
      // The borders follow every size change, minimizing included.
      if (resize_borders_) resize_borders_->follow_parent();
      // A minimized window reports 0 by 0; skipping it keeps inner_size_ at the restored size.
      if (wparam == SIZE_MINIMIZED) break;
      // The new client width and height in physical pixels.
      const web::Size size{static_cast<double>(LOWORD(lparam)), static_cast<double>(HIWORD(lparam))};
      if (size == inner_size_) break;
      inner_size_ = size;
      if (!creating_) report(window_event::Resized{size});
      break;
    }
    case WM_MOVE: {
      RECT frame{};
      GetWindowRect(window_, &frame);
      // A minimized window is parked off screen, so those moves are not reported.
      if (IsIconic(window_)) break;
      if (outer_position_ && outer_position_->x == frame.left && outer_position_->y == frame.top) break;
      outer_position_ = POINT{frame.left, frame.top};
      if (!creating_) {
        // Reports the frame's top-left corner in physical screen pixels.
        report(window_event::Moved{{static_cast<double>(frame.left), static_cast<double>(frame.top)}});
      }
      break;
    }
    case WM_ACTIVATE:
      if (!creating_) {
        if (LOWORD(wparam) == WA_INACTIVE) {
          report(window_event::Blurred{});
        } else {
          report(window_event::Focused{});
        }
      }
      break;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // The suggested rectangle is sized for the new DPI, and it is applied before the new factor
      // is computed.
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // The new DPI comes in the high word; for example, 120 gives 1.25.
      const double factor = HIWORD(wparam) / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
      if (factor != reported_scale_) {
        reported_scale_ = factor;
        RECT client{};
        GetClientRect(window_, &client);
        inner_size_ = {static_cast<double>(client.right), static_cast<double>(client.bottom)};
        report(window_event::ScaleFactorChanged{factor, inner_size_});
      }
      return 0;
    }
    case WM_SETTINGCHANGE:
      // Only windows that follow the system hear its changes.
      if (!requested_theme_) follow_theme(true);
      break;
    case WM_GETMINMAXINFO:
      min_max_info(*reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_NCCALCSIZE:
      // Without decorations the client area is the whole window; a maximized one hangs over the
      // monitor's edges by its frame, which is taken back so that nothing is cut off.
      if (!decorated_ && wparam) {
        auto* sizes = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
        if (IsZoomed(window_) && resizable_) {
          const UINT dpi = compat::dpi_for_window(window_);
          // The frame width plus the padded border, both at the window's DPI, is how far a
          // maximized window reaches past the monitor.
          const int padding = compat::system_metric_for_dpi(SM_CXPADDEDBORDER, dpi);
          const int across = compat::system_metric_for_dpi(SM_CXFRAME, dpi) + padding;
          const int down = compat::system_metric_for_dpi(SM_CYFRAME, dpi) + padding;
          sizes->rgrc[0].left += across;
          sizes->rgrc[0].right -= across;
          sizes->rgrc[0].top += down;
          sizes->rgrc[0].bottom -= down;
        }
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Only the client area is handled; the edges keep the system's resize cursors.
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(cursor_visible_ ? LoadCursorW(nullptr, cursor_resource(cursor_icon_)) : nullptr);
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:
      if (background_) {
        RECT client{};
        GetClientRect(window_, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, background_);
        // Returning nonzero tells Windows the background is already erased.
        return 1;
      }
      break;
    case WM_WINDOWPOSCHANGING:
      if (always_on_bottom_) {
        auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
        // Every position change is forced to the bottom, and clearing SWP_NOZORDER makes Windows
        // honour that even for plain moves and resizes.
        position->hwndInsertAfter = HWND_BOTTOM;
        position->flags &= ~static_cast<UINT>(SWP_NOZORDER);
      }
      break;
    case WM_COMMAND:
      // Menu items and their shortcuts (control notifications carry their control's handle).
      if (lparam == 0 && menu_command_) {
        // A copy of the handler is called, so the command may replace or clear menu_command_ while
        // it runs.
        const auto command = menu_command_;
        command(LOWORD(wparam));
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace orvik::platform::win32
