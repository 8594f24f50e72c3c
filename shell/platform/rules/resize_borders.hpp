#pragma once
// The resize borders of an undecorated window: which edge a point on the border lies on, and the
// shape of the border strip. Coordinates are physical pixels of the window's client area.

#include <cstdint>
#include <optional>

namespace orvik::platform {

// The system's non-client hit codes; `transparent` lets the point fall through to the content.
enum class BorderHit : std::int32_t {
  transparent = -1,
  left = 10,
  right = 11,
  top = 12,
  top_left = 13,
  top_right = 14,
  bottom = 15,
  bottom_left = 16,
  bottom_right = 17,
};

// The sizing frame's width and height in physical pixels.
struct FrameMetrics {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The standard sizing frame (frame plus padded border, 8 pixels at 96 dots per inch) for `dpi`.
[[nodiscard]] FrameMetrics sizing_frame_metrics(std::uint32_t dpi);

struct BorderRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const BorderRect&, const BorderRect&) = default;
};

// The border strip: the client rectangle minus `hole` (none when the frame covers everything).
// With `top_edge_only` the inset is zero on the left, right and bottom.
struct BorderShape {
  BorderRect outer;
  std::optional<BorderRect> hole;
};
[[nodiscard]] BorderShape border_shape(std::int32_t width, std::int32_t height, FrameMetrics frame,
                                       bool top_edge_only);

// The edge under (x, y) of a client area of `width` × `height`. Only a window that can be sized
// has edges; with `top_edge_only` every point of the top strip is the top edge.
[[nodiscard]] BorderHit border_hit(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y,
                                   FrameMetrics frame, bool top_edge_only, bool sizable);

}  // namespace orvik::platform
