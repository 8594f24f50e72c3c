/*
 * Reduces an address to its origin text by a hand-written scan: it checks the scheme, takes the
 * authority after "//", strips any userinfo and splits the host from the port. Scheme and host are
 * lowered, and the port is kept only when it differs from the scheme's default. same_origin
 * compares two such texts.
 */
#include "web/origin.hpp"

#include <cstdint>

#include "web/url_scheme.hpp"

namespace orvik::web {

namespace {

constexpr bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool is_scheme(std::string_view text) {
  if (text.empty() || !is_alpha(text.front())) return false;
  for (const char c : text) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// A registered name (unreserved, percent-encoded and sub-delimiter characters) or an IP literal.
bool is_host(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    // The literal must hold at least one character between the brackets, so "[]" is refused.
    if (host.size() < 3 || host.back() != ']') return false;
    for (const char c : host.substr(1, host.size() - 2)) {
      if (!is_digit(c) && !is_alpha(c) && c != ':' && c != '.') return false;
    }
    return true;
  }
  for (const char c : host) {
    if (!is_alpha(c) && !is_digit(c) && std::string_view("-._~%!$&'()*+,;=").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> origin_of(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || !is_scheme(address.substr(0, colon))) return std::nullopt;
  const std::string_view rest = address.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  // When no "/", "?" or "#" follows, find gives npos, and substr takes the rest of the text.
  std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  // The port follows the last ":" outside an IP literal.
  const auto literal_end = authority.starts_with('[') ? authority.find(']') : 0;
  if (literal_end == std::string_view::npos) return std::nullopt;
  const auto port_colon = authority.find(':', literal_end);
  const std::string_view host = authority.substr(0, port_colon);
  const std::string_view port_text =
      port_colon == std::string_view::npos ? std::string_view() : authority.substr(port_colon + 1);
  if (!is_host(host)) return std::nullopt;
  std::uint32_t port = 0;
  // An empty port text, as in "a:", leaves port 0 and adds nothing to the origin.
  for (const char digit : port_text) {
    if (!is_digit(digit)) return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(digit - '0');
    if (port > 65535) return std::nullopt;
  }

  std::string origin;
  // The 6 bytes are room for ":" and five port digits.
  origin.reserve(colon + 3 + host.size() + 6);
  for (const char c : address.substr(0, colon)) origin.push_back(lower(c));
  const std::optional<std::uint16_t> scheme_default = default_port(origin);
  origin += "://";
  for (const char c : host) origin.push_back(lower(c));
  if (!port_text.empty() && scheme_default != port) origin.append(":").append(std::to_string(port));
  return origin;
}

bool same_origin(std::string_view a, std::string_view b) {
  auto first = origin_of(a);
  // Two addresses without an origin are not the same origin.
  return first && first == origin_of(b);
}

}  // namespace orvik::web
