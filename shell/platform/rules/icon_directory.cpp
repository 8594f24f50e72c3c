/*
 * Reads an icon directory's 6-byte header and 16-byte entries as little-endian fields and picks
 * one image for a square size, returning its dimensions and a view into the directory's own bytes.
 * A header, count or entry that does not fit the buffer yields nothing rather than a partial
 * answer.
 */
#include "platform/rules/icon_directory.hpp"

#include <cstddef>

namespace orvik::platform {

namespace {

// Assembles `width` bytes from `at`, least significant first, e.g. bytes 01 02 at width 2 give
// 0x0201; callers check the bounds.
std::uint32_t read_le(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

}  // namespace

std::optional<IconImage> select_icon_image(std::string_view directory, std::uint32_t size) {
  constexpr std::size_t header_size = 6;
  constexpr std::size_t entry_size = 16;
  // The reserved field at offset 0 must be 0 and the type at offset 2 must be 1.
  if (directory.size() < header_size || read_le(directory, 0, 2) != 0 || read_le(directory, 2, 2) != 1) {
    return std::nullopt;
  }
  const std::size_t count = read_le(directory, 4, 2);
  // Every entry must fit before any is read, e.g. a count of 3 needs 6 + 48 = 54 bytes.
  if (directory.size() < header_size + count * entry_size) return std::nullopt;

  std::optional<IconImage> exact, smallest_larger, largest;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = header_size + i * entry_size;
    // A recorded 0 means 256: the byte cannot hold it.
    const std::uint32_t width = read_le(directory, entry, 1) == 0 ? 256 : read_le(directory, entry, 1);
    const std::uint32_t height = read_le(directory, entry + 1, 1) == 0 ? 256 : read_le(directory, entry + 1, 1);
    const std::uint32_t length = read_le(directory, entry + 8, 4);
    const std::uint32_t offset = read_le(directory, entry + 12, 4);
    // Checked by subtraction so offset plus length cannot overflow; one bad entry rejects the
    // whole directory.
    if (offset > directory.size() || length > directory.size() - offset) return std::nullopt;
    const IconImage image{width, height, directory.substr(offset, length)};
    // A later exact match replaces an earlier one, while the other two keep the first of equal
    // widths.
    if (width == size && height == size) exact = image;
    // Width alone decides, e.g. asking 32 of 16, 48 and 64 gives 48.
    if (width > size && (!smallest_larger || width < smallest_larger->width)) smallest_larger = image;
    if (!largest || width > largest->width) largest = image;
  }
  if (exact) return exact;
  if (smallest_larger) return smallest_larger;
  return largest;
}

}  // namespace orvik::platform
