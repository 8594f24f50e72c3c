#pragma once
// The schemes browsers treat as special and their default ports: an address of a special scheme
// is normalised (host in lower case, no default port, "/" for an empty path), and every special
// scheme but "file" requires a host. Schemes are given in lower case.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvik::web {

inline constexpr std::array<std::string_view, 6> special_schemes = {"ftp", "file", "http", "https", "ws", "wss"};

[[nodiscard]] constexpr bool is_special_scheme(std::string_view scheme) {
  for (const std::string_view special : special_schemes) {
    if (scheme == special) return true;
  }
  return false;
}

[[nodiscard]] constexpr std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

}  // namespace orvik::web
