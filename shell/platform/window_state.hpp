#pragma once
// What a window answers about itself in one read, and the changes it takes, both in the
// toolkit's units (logical pixels; the scale factor turns them into device pixels).

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "web/geometry.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "platform/rules/theme_rules.hpp"

namespace orvik::platform {

// Whether a state read finds out where the window is. On X11 the screen position and the frame
// cost the window system round trips, which reads of a title, a flag or the inner size do without.
enum class Placement { read, skipped };

struct WindowState {
  std::string title;
  Theme theme = Theme::light;
  double scale_factor = 1;
  // The client area and the whole window with its frame, on the screen. Read with
  // `Placement::skipped`, only `inner.size` is known: the positions are 0 and `outer` is `inner`.
  web::Rect inner;
  web::Rect outer;
  bool fullscreen = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool decorated = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool enabled = true;
  bool always_on_top = false;
};

// The on/off settings of a window.
enum class WindowFlag {
  resizable,
  maximizable,
  minimizable,
  closable,
  decorations,
  shadow,
  always_on_top,
  always_on_bottom,
  content_protected,
  fullscreen,
  simple_fullscreen,
  focusable,
  skip_taskbar,
  cursor_grab,
  cursor_visible,
  ignore_cursor_events,
  visible_on_all_workspaces,
  enabled,
  visible,    // show / hide
  maximized,  // maximize / unmaximize
  minimized,  // minimize / unminimize
};

enum class AttentionKind { critical, informational };

enum class CursorIcon {
  default_,
  crosshair,
  hand,
  arrow,
  move,
  text,
  wait,
  help,
  progress,
  not_allowed,
  context_menu,
  cell,
  vertical_text,
  alias,
  copy,
  no_drop,
  grab,
  grabbing,
  all_scroll,
  zoom_in,
  zoom_out,
  e_resize,
  n_resize,
  ne_resize,
  nw_resize,
  s_resize,
  se_resize,
  sw_resize,
  w_resize,
  ew_resize,
  ns_resize,
  nesw_resize,
  nwse_resize,
  col_resize,
  row_resize,
};

enum class ResizeDirection { east, north, north_east, north_west, south, south_east, south_west, west };

enum class ProgressStatus { none, normal, indeterminate, paused, error };

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

namespace window_change {
struct Flag {
  WindowFlag flag;
  bool on;
};
struct Title {
  std::string title;
};
struct Center {};
struct RequestAttention {
  std::optional<AttentionKind> kind;  // none: stop asking
};
struct Focus {};
struct Size {  // the client area
  web::Size size;
};
struct MinSize {
  std::optional<web::Size> size;
};
struct MaxSize {
  std::optional<web::Size> size;
};
struct Position {  // the frame's top-left corner
  web::Position position;
};
struct CursorIconChange {
  CursorIcon icon;
};
struct CursorPosition {  // within the client area
  web::Position position;
};
struct StartDragging {};
struct StartResizeDragging {
  ResizeDirection direction;
};
struct BadgeCount {
  std::optional<std::int64_t> count;
};
struct ProgressBar {
  ProgressStatus status;
  std::optional<std::uint64_t> progress;  // percent, 0 to 100
};
struct Icon {
  RgbaImage image;
};
struct OverlayIcon {
  std::optional<RgbaImage> image;
};
struct BackgroundColor {
  std::optional<Rgba> color;
};
struct ThemeChange {
  std::optional<Theme> theme;  // none: follow the system
};
struct TitleBarStyle {
  std::string style;
};
}  // namespace window_change

using WindowChange =
    std::variant<window_change::Flag, window_change::Title, window_change::Center, window_change::RequestAttention,
                 window_change::Focus, window_change::Size, window_change::MinSize, window_change::MaxSize,
                 window_change::Position, window_change::CursorIconChange, window_change::CursorPosition,
                 window_change::StartDragging, window_change::StartResizeDragging, window_change::BadgeCount,
                 window_change::ProgressBar, window_change::Icon, window_change::OverlayIcon,
                 window_change::BackgroundColor, window_change::ThemeChange, window_change::TitleBarStyle>;

// Web view changes.
namespace webview_change {
struct Visible {
  bool visible;
};
struct Focus {};
struct Zoom {
  double factor;
};
struct BackgroundColor {
  std::optional<Rgba> color;
};
struct Print {};
struct ClearBrowsingData {};
}  // namespace webview_change

using WebviewChange = std::variant<webview_change::Visible, webview_change::Focus, webview_change::Zoom,
                                   webview_change::BackgroundColor, webview_change::Print,
                                   webview_change::ClearBrowsingData>;

}  // namespace orvik::platform
