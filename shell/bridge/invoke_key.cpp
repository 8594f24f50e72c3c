#include "bridge/invoke_key.hpp"

#include <array>

#include "support/z85.hpp"

namespace orvik::bridge {

std::string make_invoke_key(const RandomFill& random) {
  std::array<std::uint8_t, 16> bytes{};
  random(bytes);
  return *z85_encode(bytes);  // 16 is a multiple of four, so encoding cannot fail
}

}  // namespace orvik::bridge
