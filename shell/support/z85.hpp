#pragma once
// Z85 (ZeroMQ RFC 32): four bytes, read big-endian, become five base-85 digits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvik {

// Nothing when the input length is not a multiple of four.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace orvik
