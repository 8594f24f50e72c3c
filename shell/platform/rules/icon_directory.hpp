#pragma once
// Picks an image out of an icon directory (the .ico format: a directory of images, each PNG or
// DIB data) the way the system does when loading an icon at a given size: the exact size if
// present, otherwise the smallest larger image, otherwise the largest.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvik::platform {

struct IconImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string_view data;  // the image's bytes inside the directory
};

std::optional<IconImage> select_icon_image(std::string_view directory, std::uint32_t size);

}  // namespace orvik::platform
