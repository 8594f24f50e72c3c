/*
 * Checks how an icon's colour bitmap in BGRA and its mask bitmap become RGBA pixels. The mask
 * comes through a reader callback that is called only when the colour bitmap carries no alpha of
 * its own. A failure from the reader is passed out as the error, and wrong buffer sizes are
 * refused. check_scan_lines_copied turns a short GetDIBits copy into an error message. The mask_of
 * helper counts reads so each test can tell whether the mask was fetched.
 */
#include "platform/rules/icon_pixels.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvik::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The returned reader owns its copy of the mask and bumps *reads on each call. The counter must
// outlive the reader.
MaskReader mask_of(Bytes mask, int* reads) {
  return [mask = std::move(mask), reads]() -> Result<Bytes> {
    ++*reads;
    return mask;
  };
}

TEST(IconPixels, ColourWithoutAlphaTakesItsAlphaFromTheMask) {
  // 2 × 2, top row first, BGRA. Mask pixels: 0 means opaque; only the first byte counts.
  const Bytes colour = {10, 20, 30, 0,   40, 50, 60, 0,
                        70, 80, 90, 0,   1, 2, 3, 0};
  // Only each pixel's first mask byte matters: 0 gives alpha 255, and any other value, even 1,
  // gives alpha 0.
  const Bytes mask = {0, 255, 255, 255,  255, 0, 0, 0,
                      0, 9, 9, 9,        1, 0, 0, 0};
  int reads = 0;
  const auto image = rgba_from_icon_bitmaps(colour, mask_of(mask, &reads), 2, 2);
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(image->width, 2u);
  EXPECT_EQ(image->height, 2u);
  // Blue and red swap places: {10, 20, 30} becomes {30, 20, 10}.
  EXPECT_EQ(image->rgba, (Bytes{30, 20, 10, 255,  60, 50, 40, 0,
                                90, 80, 70, 255,  3, 2, 1, 0}));
}

// A single nonzero alpha byte, here 1, is enough for the colour's own alpha to be kept for every
// pixel.
TEST(IconPixels, AnyAlphaInTheColourKeepsEveryAlphaAndLeavesTheMaskUnread) {
  const Bytes colour = {10, 20, 30, 0,   40, 50, 60, 1,
                        70, 80, 90, 0,   1, 2, 3, 0};
  int reads = 0;
  const auto image = rgba_from_icon_bitmaps(colour, mask_of(Bytes(16, 0), &reads), 2, 2);
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(image->rgba, (Bytes{30, 20, 10, 0,  60, 50, 40, 1,
                                90, 80, 70, 0,  3, 2, 1, 0}));
}

TEST(IconPixels, FailuresOfTheMaskAndWrongSizesAreReported) {
  Bytes colour(16, 7);
  // Zeroing every fourth byte clears all alpha bytes, which forces a mask read.
  for (std::size_t alpha = 3; alpha < colour.size(); alpha += 4) colour[alpha] = 0;

  const auto unreadable = rgba_from_icon_bitmaps(
      colour, []() -> Result<Bytes> { return Failure{"GetDIBits copied 1 of 2 scan lines"}; }, 2, 2);
  ASSERT_FALSE(unreadable.has_value());
  EXPECT_EQ(unreadable.error(), "GetDIBits copied 1 of 2 scan lines");

  int reads = 0;
  // The first buffer is 12 bytes where 2 × 2 pixels need 16: too short a mask, then too short a
  // colour, then a height of 3 that needs 24 bytes.
  EXPECT_FALSE(rgba_from_icon_bitmaps(colour, mask_of(Bytes(12, 0), &reads), 2, 2).has_value());
  EXPECT_FALSE(rgba_from_icon_bitmaps(Bytes(12, 1), mask_of(Bytes(16, 0), &reads), 2, 2).has_value());
  EXPECT_FALSE(rgba_from_icon_bitmaps(Bytes(16, 1), mask_of(Bytes(16, 0), &reads), 2, 3).has_value());

  // A 0 × 0 icon succeeds with no pixels.
  const auto empty = rgba_from_icon_bitmaps({}, mask_of({}, &reads), 0, 0);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->rgba.empty());
}

TEST(IconPixels, FewerScanLinesThanTheHeightFail) {
  EXPECT_TRUE(check_scan_lines_copied(32, 32).has_value());
  const struct {
    int copied;
    std::uint32_t height;
    std::string message;
  } failures[] = {
      {31, 32, "GetDIBits copied 31 of 32 scan lines"},
      {0, 48, "GetDIBits copied 0 of 48 scan lines"},
      {-1, 16, "GetDIBits copied 0 of 16 scan lines"},
  };
  for (const auto& [copied, height, message] : failures) {
    const auto status = check_scan_lines_copied(copied, height);
    ASSERT_FALSE(status.has_value()) << copied;
    EXPECT_EQ(status.error(), message);
  }
}

}  // namespace
}  // namespace orvik::platform
