#pragma once
// Fills a buffer from the operating system's cryptographic random source. The platform layer
// supplies the real one; tests supply a deterministic one.

#include <cstdint>
#include <functional>
#include <span>

namespace orvik {

using RandomFill = std::function<void(std::span<std::uint8_t>)>;

}  // namespace orvik
