// The resize borders of an undecorated window: the edge under a point, the frame for a DPI and
// the shape of the strip.

#include <gtest/gtest.h>

#include "platform/rules/resize_borders.hpp"

namespace orvik::platform {
namespace {

TEST(ResizeBordersTest, FrameMetricsScaleWithTheDpi) {
  const std::pair<std::uint32_t, std::int32_t> cases[] = {{96, 8}, {120, 10}, {144, 12}, {192, 16}, {288, 24}};
  for (const auto& [dpi, side] : cases) {
    const auto frame = sizing_frame_metrics(dpi);
    EXPECT_EQ(frame.width, side) << dpi;
    EXPECT_EQ(frame.height, side) << dpi;
  }
}

TEST(ResizeBordersTest, HitTestGivesTheEdgeOrCornerCodes) {
  const FrameMetrics frame{8, 6};  // width and height differ so that mixing them up shows
  struct Case {
    std::int32_t x, y;
    bool top_edge_only;
    bool sizable;
    BorderHit expected;
  };
  const Case cases[] = {
      {0, 0, false, true, BorderHit::top_left},       {7, 5, false, true, BorderHit::top_left},
      {8, 5, false, true, BorderHit::top},            {399, 0, false, true, BorderHit::top_right},
      {392, 3, false, true, BorderHit::top_right},    {391, 3, false, true, BorderHit::top},
      {0, 150, false, true, BorderHit::left},         {399, 150, false, true, BorderHit::right},
      {7, 294, false, true, BorderHit::bottom_left},  {7, 293, false, true, BorderHit::left},
      {200, 299, false, true, BorderHit::bottom},     {399, 299, false, true, BorderHit::bottom_right},
      {200, 150, false, true, BorderHit::transparent}, {8, 6, false, true, BorderHit::transparent},
      // Top edge only: the strip along the top is the top edge, corners included.
      {0, 0, true, true, BorderHit::top},             {399, 5, true, true, BorderHit::top},
      {0, 150, true, true, BorderHit::transparent},
      // A window that cannot be sized has no edges.
      {0, 0, false, false, BorderHit::transparent},   {0, 0, true, false, BorderHit::transparent},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(border_hit(400, 300, c.x, c.y, frame, c.top_edge_only, c.sizable), c.expected)
        << c.x << "," << c.y << (c.top_edge_only ? " top only" : "") << (c.sizable ? "" : " fixed");
  }
  EXPECT_EQ(static_cast<int>(BorderHit::left), 10);
  EXPECT_EQ(static_cast<int>(BorderHit::bottom_right), 17);
}

TEST(ResizeBordersTest, ShapeIsTheClientAreaMinusTheInsetRectangle) {
  const FrameMetrics frame{8, 6};
  const auto all_sides = border_shape(400, 300, frame, false);
  EXPECT_EQ(all_sides.outer, (BorderRect{0, 0, 400, 300}));
  ASSERT_TRUE(all_sides.hole);
  EXPECT_EQ(*all_sides.hole, (BorderRect{8, 6, 384, 288}));

  const auto top_only = border_shape(400, 300, frame, true);
  ASSERT_TRUE(top_only.hole);
  EXPECT_EQ(*top_only.hole, (BorderRect{0, 6, 400, 294}));

  // A window smaller than two frames is border everywhere.
  EXPECT_FALSE(border_shape(12, 300, frame, false).hole);
  EXPECT_FALSE(border_shape(400, 6, frame, true).hole);
}

}  // namespace
}  // namespace orvik::platform
