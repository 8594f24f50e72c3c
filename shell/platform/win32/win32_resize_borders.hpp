#pragma once
// The resize borders of a window without decorations: a child window covering the parent's client
// area whose shape keeps only a strip along the edges. Over the strip it answers the system's
// edge codes, so the pointer shows the edge's cursor, and a press there starts the parent's own
// resize loop; elsewhere the shape lets input through to the content below.

#include "platform/rules/resize_borders.hpp"
#include "platform/win32/win32_compat.hpp"

namespace orvik::platform::win32 {

inline constexpr wchar_t resize_borders_class[] = L"ORVIK_DRAG_RESIZE_BORDERS";
inline constexpr wchar_t resize_borders_name[] = L"ORVIK_DRAG_RESIZE_WINDOW";

class ResizeBorders {
 public:
  // With `top_edge_only` (an undecorated window with a shadow) only the top strip remains.
  ResizeBorders(HWND parent, bool top_edge_only);
  ~ResizeBorders();
  ResizeBorders(const ResizeBorders&) = delete;
  ResizeBorders& operator=(const ResizeBorders&) = delete;

  HWND native() const { return window_; }
  void set_top_edge_only(bool top_edge_only);
  // The parent's size changed: cover its client area again with a fresh shape; while it is
  // maximized only the place in the z-order is refreshed.
  void follow_parent();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  FrameMetrics frame() const;
  LRESULT hit_test(LPARAM screen_point) const;

  HWND parent_;
  HWND window_ = nullptr;
  bool top_edge_only_;
};

}  // namespace orvik::platform::win32
