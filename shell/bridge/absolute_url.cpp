#include "bridge/absolute_url.hpp"

#include <boost/url/parse.hpp>

#include "support/text.hpp"

namespace orvik::bridge {

namespace {

bool is_web_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// The decimal port text, or nothing when it is out of range.
std::optional<std::uint32_t> port_value(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char digit : digits) {
    // The value is checked after each digit, so "65536" fails on its last digit and a long run
    // stops before the sum can wrap; "080" gives 80.
    value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    if (value > 65535) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<boost::urls::url> parse_absolute_url(std::string_view text) {
  const auto parsed = boost::urls::parse_uri(text);
  if (!parsed) return std::nullopt;
  const boost::urls::url_view& address = *parsed;
  if (address.has_port() && !address.port().empty() && !port_value(address.port())) return std::nullopt;
  if (is_web_scheme(ascii_lowercase(address.scheme())) && address.encoded_host().empty()) return std::nullopt;
  return boost::urls::url(address);
}

std::optional<std::uint16_t> effective_port(boost::urls::url_view url) {
  if (!url.has_port() || url.port().empty()) return std::nullopt;
  const auto value = port_value(url.port());
  if (!value) return std::nullopt;
  const auto port = static_cast<std::uint16_t>(*value);
  if (default_port(ascii_lowercase(url.scheme())) == port) return std::nullopt;
  return port;
}

}  // namespace orvik::bridge
