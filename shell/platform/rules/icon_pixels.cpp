/*
 * Turns a Windows icon's 32-bit BGRA colour bitmap into an RGBA image: its size is checked, it
 * takes alpha from the mask only when every alpha byte is zero, and then red and blue are swapped
 * in place. The mask comes through the caller's reader, so it is read only for icons without alpha
 * of their own.
 */
#include "platform/rules/icon_pixels.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "support/try.hpp"

namespace orvik::platform {
namespace {

constexpr std::size_t kBytesPerPixel = 4;

}  // namespace

Status check_scan_lines_copied(int copied, std::uint32_t height) {
  const auto lines = copied < 0 ? 0u : static_cast<std::uint32_t>(copied);
  // More lines than the height also pass.
  if (lines >= height) return {};
  return Failure{"GetDIBits copied " + std::to_string(lines) + " of " + std::to_string(height) +
                 " scan lines"};
}

bool has_no_alpha(std::span<const std::uint8_t> bgra) {
  // Visits bytes 3, 7, 11 and so on; an empty buffer counts as having no alpha.
  for (std::size_t alpha = 3; alpha < bgra.size(); alpha += kBytesPerPixel) {
    if (bgra[alpha] != 0) return false;
  }
  return true;
}

void apply_mask_as_alpha(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask_bgra) {
  // Only whole pixels covered by both buffers are touched, e.g. 10 and 8 bytes give 2 pixels.
  const auto pixels = std::min(bgra.size(), mask_bgra.size()) / kBytesPerPixel;
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    const auto offset = pixel * kBytesPerPixel;
    // Only the first byte of each mask pixel is consulted.
    bgra[offset + 3] = mask_bgra[offset] == 0 ? 255 : 0;
  }
}

void swap_red_and_blue(std::span<std::uint8_t> pixels) {
  // A trailing partial pixel is left alone.
  for (std::size_t offset = 0; offset + kBytesPerPixel <= pixels.size(); offset += kBytesPerPixel) {
    std::swap(pixels[offset], pixels[offset + 2]);
  }
}

Result<RgbaImage> rgba_from_icon_bitmaps(std::vector<std::uint8_t> color_bgra, const MaskReader& read_mask,
                                         std::uint32_t width, std::uint32_t height) {
  // Computed in size_t so the product does not wrap in 32 bits, e.g. 32 × 32 needs 4096 bytes.
  const auto expected_size = std::size_t{width} * height * kBytesPerPixel;
  if (color_bgra.size() != expected_size) {
    return Failure{"the colour bitmap holds " + std::to_string(color_bgra.size()) + " bytes, not " +
                   std::to_string(expected_size)};
  }
  // Ordinary icons with alpha never cost the second bitmap read.
  if (has_no_alpha(color_bgra)) {
    auto mask = ORVIK_TRY(read_mask());
    if (mask.size() != expected_size) {
      return Failure{"the mask bitmap holds " + std::to_string(mask.size()) + " bytes, not " +
                     std::to_string(expected_size)};
    }
    apply_mask_as_alpha(color_bgra, mask);
  }
  // Runs after the mask step; the swap moves bytes 0 and 2 only, so the alpha just written stays.
  swap_red_and_blue(color_bgra);
  return RgbaImage{std::move(color_bgra), width, height};
}

}  // namespace orvik::platform
