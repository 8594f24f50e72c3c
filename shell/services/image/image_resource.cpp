/*
 * Checks RGBA buffer sizes without overflow, and reads the image argument that other families take
 * by resolving numbers as image resource ids.
 */
#include "services/image/image_resource.hpp"

#include <limits>

#include "bridge/command_arguments.hpp"
#include "support/try.hpp"

namespace orvik::services::image {

Status check_image_size(std::uint64_t byte_count, std::uint32_t width, std::uint32_t height) {
  // At most (2^32 - 1)^2 pixels: the pixel count fits 64 bits, four bytes each may not.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // Testing pixels against max/4 first keeps pixels*4 from wrapping. For 3 × 1 pixels, 12 bytes
  // pass and 11 bytes fail with "need 12"; a product too large to multiply is reported as needing
  // "more".
  if (pixels > std::numeric_limits<std::uint64_t>::max() / 4 || pixels * 4 != byte_count) {
    return Failure{"the image has " + std::to_string(byte_count) + " RGBA bytes, but " + std::to_string(width) +
                   " x " + std::to_string(height) + " pixels need " +
                   (pixels > std::numeric_limits<std::uint64_t>::max() / 4 ? std::string("more") : std::to_string(pixels * 4))};
  }
  return {};
}

Result<platform::RgbaImage> image_argument(const boost::json::value& value, const host::ResourceTable& table) {
  // A number must be a u32 resource id. The pixels are copied out of the resource into the
  // returned value.
  if (value.is_number()) {
    auto rid = ORVIK_TRY(json_reading::decode_u32(value));
    auto image = ORVIK_TRY(table.get<ImageResource>(rid));
    return image->pixels();
  }
  // Strings fail with the file-decoding text; every other JSON kind, arrays and null included,
  // fails with the bytes text.
  if (value.is_string()) return Failure{std::string(from_path_unavailable)};
  return Failure{std::string(from_bytes_unavailable)};
}

}  // namespace orvik::services::image
