#pragma once
// An RGBA image (the default window icon, images handed to page script) and the portable pixel
// rules for turning a Windows icon's bitmaps into one. The backend reads the bitmaps; these
// functions only decide what the pixels become, so the rules are tested on every host.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "support/result.hpp"

namespace orvik::platform {

// Four bytes per pixel (red, green, blue, alpha), top row first.
struct RgbaImage {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// Reading a bitmap's scan lines must yield all `height` of them; fewer is the failure
// "GetDIBits copied N of H scan lines". A negative count (an error) is reported as 0 copied.
[[nodiscard]] Status check_scan_lines_copied(int copied, std::uint32_t height);

// True when no pixel of a 32-bit BGRA bitmap carries alpha: every fourth byte is 0.
[[nodiscard]] bool has_no_alpha(std::span<const std::uint8_t> bgra);

// Alpha from the AND mask: 255 where the first byte of the matching mask pixel is 0 (opaque),
// 0 elsewhere. Both buffers are 32-bit pixels of the same size.
void apply_mask_as_alpha(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask_bgra);

// Swaps the first and third byte of every pixel: BGRA becomes RGBA (and back).
void swap_red_and_blue(std::span<std::uint8_t> pixels);

// Reads the mask bitmap as 32-bit BGRA pixels, top row first; called only when the colour bitmap
// has no alpha of its own.
using MaskReader = std::function<Result<std::vector<std::uint8_t>>()>;

// The whole rule: the colour bitmap (32-bit BGRA, top row first, width × height pixels) becomes
// RGBA; when it carries no alpha, the mask supplies it. Buffers of the wrong size are failures.
[[nodiscard]] Result<RgbaImage> rgba_from_icon_bitmaps(std::vector<std::uint8_t> color_bgra,
                                                       const MaskReader& read_mask, std::uint32_t width,
                                                       std::uint32_t height);

}  // namespace orvik::platform
