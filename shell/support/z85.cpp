/*
 * Encodes bytes as Z85: each four-byte group is read big-endian into a 32-bit value and written as
 * five digits from the 85-character alphabet.
 */
#include "support/z85.hpp"

#include <string_view>

namespace orvik {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

}  // namespace

std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string encoded;
  encoded.reserve(bytes.size() / 4 * 5);
  for (std::size_t group = 0; group < bytes.size(); group += 4) {
    std::uint32_t value = (std::uint32_t{bytes[group]} << 24) | (std::uint32_t{bytes[group + 1]} << 16) |
                          (std::uint32_t{bytes[group + 2]} << 8) | std::uint32_t{bytes[group + 3]};
    char digits[5];
    // Digits are filled right to left from the remainders, so the most significant digit comes
    // first. Five are enough because 85^5 is larger than 2^32.
    for (int position = 4; position >= 0; --position) {
      digits[position] = kAlphabet[value % 85];
      value /= 85;
    }
    encoded.append(digits, 5);
  }
  return encoded;
}

}  // namespace orvik
