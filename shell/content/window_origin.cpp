#include "content/window_origin.hpp"

#include <cstdint>
#include <optional>

#include <boost/url/parse.hpp>

#include "support/text.hpp"

namespace orvik::content {

namespace {

constexpr std::string_view opaque_origin = "null";

// The decimal port, or nothing when it is out of range.
std::optional<std::uint32_t> port_value(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    if (value > 65535) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string window_origin(const platform::Flavour& flavour, std::string_view start_address, bool use_https_scheme) {
  const auto parsed = boost::urls::parse_uri(start_address);
  if (!parsed) return std::string(opaque_origin);
  const boost::urls::url_view& address = *parsed;
  const std::string scheme = ascii_lowercase(address.scheme());

  if (scheme == "data") return std::string(opaque_origin);
  if (scheme == "http" || scheme == "https") {
    const std::string host = ascii_lowercase(address.encoded_host());
    if (!address.has_authority() || host.empty()) return std::string(opaque_origin);
    std::string origin = scheme + "://" + host;
    if (address.has_port() && !address.port().empty()) {
      const auto port = port_value(address.port());
      if (!port) return std::string(opaque_origin);
      const std::uint32_t default_port = scheme == "https" ? 443 : 80;
      if (*port != default_port) origin += ":" + std::to_string(*port);
    }
    return origin;
  }
  if (flavour.is_windows()) {
    std::string origin(platform::Flavour::transport_scheme(use_https_scheme));
    return origin.append("://").append(scheme).append(".localhost");
  }
  return scheme + "://localhost";
}

}  // namespace orvik::content
