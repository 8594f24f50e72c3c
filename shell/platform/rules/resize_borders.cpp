/*
 * Computes the geometry of an undecorated window's resize border: the frame thickness for a DPI,
 * the strip as an outer rectangle minus an optional hole, and the hit code for a client point. The
 * shape and the hit test take the same frame and top_edge_only inputs, so they describe the same
 * strip.
 */
#include "platform/rules/resize_borders.hpp"

#include <algorithm>
#include <cmath>

namespace orvik::platform {

FrameMetrics sizing_frame_metrics(std::uint32_t dpi) {
  constexpr double frame_at_96 = 8;
  // Rounded to nearest: 8 pixels at 96 dpi, 10 at 120, 12 at 144.
  const auto side = static_cast<std::int32_t>(std::lround(frame_at_96 * dpi / 96.0));
  return {side, side};
}

BorderShape border_shape(std::int32_t width, std::int32_t height, FrameMetrics frame, bool top_edge_only) {
  // Negative sizes clamp to 0.
  BorderShape shape{{0, 0, std::max(width, 0), std::max(height, 0)}, std::nullopt};
  const std::int32_t inset_x = top_edge_only ? 0 : frame.width;
  const std::int32_t inset_bottom = top_edge_only ? 0 : frame.height;
  const std::int32_t hole_width = shape.outer.width - 2 * inset_x;
  // The top inset is always frame.height, e.g. 800 × 600 with frame 8 gives the hole {8, 8, 784,
  // 584}, and with top_edge_only {0, 8, 800, 592}.
  const std::int32_t hole_height = shape.outer.height - frame.height - inset_bottom;
  // A non-positive hole leaves none, so the whole client area is strip.
  if (hole_width > 0 && hole_height > 0) shape.hole = BorderRect{inset_x, frame.height, hole_width, hole_height};
  return shape;
}

BorderHit border_hit(std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y, FrameMetrics frame,
                     bool top_edge_only, bool sizable) {
  if (!sizable) return BorderHit::transparent;
  // The strip along the top is all the border there is.
  if (top_edge_only) return y < frame.height ? BorderHit::top : BorderHit::transparent;
  const bool left = x < frame.width;
  // A window narrower than two frames can put a point in both side strips; left is tested first
  // and wins.
  const bool right = x >= width - frame.width;
  const bool top = y < frame.height;
  const bool bottom = y >= height - frame.height;
  // Top and bottom rows are tested before the sides, so a point in both the left and top strips is
  // top_left.
  if (top) return left ? BorderHit::top_left : right ? BorderHit::top_right : BorderHit::top;
  if (bottom) return left ? BorderHit::bottom_left : right ? BorderHit::bottom_right : BorderHit::bottom;
  if (left) return BorderHit::left;
  if (right) return BorderHit::right;
  return BorderHit::transparent;
}

}  // namespace orvik::platform
