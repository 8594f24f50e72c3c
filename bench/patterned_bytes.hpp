#pragma once
// The bytes the benchmark families send: a repeating pattern (0 to 250) that no compression or
// short cut can make cheaper than real data, the same as the floor programs serve.

#include <cstddef>
#include <string>

namespace orvik::bench {

inline std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace orvik::bench
