/*
 * Lays a child window over the parent's client area and clips it with a window region down to the
 * border strip that border_shape computes, so only the strip receives input. Hit tests over the
 * strip return the edge code from border_hit, and a press on an edge is re-sent to the parent,
 * whose default handling runs the system's resize loop. follow_parent must run again whenever the
 * parent's size or maximized state changes; set_top_edge_only reshapes at once.
 */
#include "platform/win32/win32_resize_borders.hpp"

#include <algorithm>

namespace orvik::platform::win32 {
namespace {

void register_class() {
  // The lambda runs once per process; a class already registered counts as success, and a failed
  // registration is not retried.
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = resize_borders_class;
    return RegisterClassExW(&type) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  (void)registered;
}

}  // namespace

ResizeBorders::ResizeBorders(HWND parent, bool top_edge_only) : parent_(parent), top_edge_only_(top_edge_only) {
  register_class();
  RECT client{};
  GetClientRect(parent, &client);
  window_ = CreateWindowExW(0, resize_borders_class, resize_borders_name, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                            client.right, client.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  // When creation fails, window_ stays null and every member returns early.
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Installed after the user data is stored, so procedure never runs on this window without its
  // owner; messages sent during creation went to DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
  follow_parent();
}

ResizeBorders::~ResizeBorders() {
  if (!window_) return;
  // Cleared before destruction, so messages sent while the window is destroyed reach the default
  // procedure instead of this half-destroyed object.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  if (IsWindow(window_)) DestroyWindow(window_);
}

void ResizeBorders::set_top_edge_only(bool top_edge_only) {
  if (top_edge_only_ == top_edge_only) return;
  top_edge_only_ = top_edge_only;
  follow_parent();
}

FrameMetrics ResizeBorders::frame() const {
  const UINT dpi = compat::dpi_for_window(parent_);
  const int padding = compat::system_metric_for_dpi(SM_CXPADDEDBORDER, dpi);
  FrameMetrics metrics{compat::system_metric_for_dpi(SM_CXFRAME, dpi) + padding,
                       compat::system_metric_for_dpi(SM_CYFRAME, dpi) + padding};
  // Falls back to sizing_frame_metrics when either metric comes back zero or negative at this DPI.
  if (metrics.width <= 0 || metrics.height <= 0) metrics = sizing_frame_metrics(dpi);
  return metrics;
}

void ResizeBorders::follow_parent() {
  if (!window_) return;
  // While maximized the region is left as it is; the window is only raised above its siblings.
  if (IsZoomed(parent_)) {
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  RECT client{};
  GetClientRect(parent_, &client);
  const BorderShape shape = border_shape(client.right, client.bottom, frame(), top_edge_only_);
  // The full rectangle minus the hole leaves the strip; without a hole the whole client area
  // answers as border.
  HRGN region = CreateRectRgn(0, 0, shape.outer.width, shape.outer.height);
  if (shape.hole) {
    HRGN hole = CreateRectRgn(shape.hole->x, shape.hole->y, shape.hole->x + shape.hole->width,
                              shape.hole->y + shape.hole->height);
    CombineRgn(region, region, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  SetWindowPos(window_, HWND_TOP, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
  // The window owns the region from here on.
  SetWindowRgn(window_, region, TRUE);
}

LRESULT ResizeBorders::hit_test(LPARAM screen_point) const {
  // Only a parent with the sizing frame can be resized by its edges.
  const bool sizable = (GetWindowLongPtrW(parent_, GWL_STYLE) & WS_THICKFRAME) != 0;
  // Screen coordinates are signed 16-bit values: x = -100 on a monitor left of the primary arrives
  // as 0xFF9C, which the short cast turns back into -100.
  POINT point{static_cast<short>(LOWORD(screen_point)), static_cast<short>(HIWORD(screen_point))};
  ScreenToClient(window_, &point);
  RECT client{};
  GetClientRect(window_, &client);
  return static_cast<LRESULT>(
      border_hit(client.right, client.bottom, point.x, point.y, frame(), top_edge_only_, sizable));
}

LRESULT CALLBACK ResizeBorders::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A null owner (before construction finishes or after the destructor) sends every message to the
  // default procedure.
  auto* self = reinterpret_cast<ResizeBorders*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) {
    switch (message) {
      case WM_NCHITTEST:
        return self->hit_test(lparam);
      case WM_NCLBUTTONDOWN:
        // The parent's own resize loop, from the same edge and point.
        if (wparam >= HTLEFT && wparam <= HTBOTTOMRIGHT) {
          // Capture is released and the press posted with the same hit code and screen point;
          // returning 0 keeps this window from starting its own loop.
          ReleaseCapture();
          PostMessageW(self->parent_, WM_NCLBUTTONDOWN, wparam, lparam);
          return 0;
        }
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace orvik::platform::win32
