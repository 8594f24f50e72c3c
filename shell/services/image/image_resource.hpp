#pragma once
// An image handed to page script: RGBA pixels in a resource table, and the reading of image
// arguments that other families take (window, menu and tray icons).

#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "host/resource_table.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "support/result.hpp"

namespace orvik::services::image {

class ImageResource final : public host::Resource {
 public:
  explicit ImageResource(platform::RgbaImage pixels) : pixels_(std::move(pixels)) {}
  [[nodiscard]] const platform::RgbaImage& pixels() const { return pixels_; }

 private:
  platform::RgbaImage pixels_;
};

// Checks that `byte_count` RGBA bytes make a `width` × `height` image, without overflowing; the
// caller allocates nothing before this holds.
[[nodiscard]] Status check_image_size(std::uint64_t byte_count, std::uint32_t width, std::uint32_t height);

// The page's ways of giving an image: a resource id of an image in `table`. The other forms
// (bytes, a file) decode only through paths this program does not offer.
[[nodiscard]] Result<platform::RgbaImage> image_argument(const boost::json::value& value, const host::ResourceTable& table);

// The fixed answers of the decoding paths this program does not offer.
inline constexpr const char* from_bytes_unavailable = "decoding images from bytes is not available in this program";
inline constexpr const char* from_path_unavailable = "decoding images from a file is not available in this program";

}  // namespace orvik::services::image
