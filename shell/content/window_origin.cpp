#include "content/window_origin.hpp"

#include "url_pattern/url_pattern_url.hpp"

namespace orvik::content {

namespace {

constexpr std::string_view opaque_origin = "null";

}  // namespace

// The address is parsed as a browser parses it, so the origin is the one the engine gives the
// page: a host in lower case and Punycode, a default port left out, spaces in a path no obstacle.
std::string window_origin(const web::Flavour& flavour, std::string_view start_address, bool use_https_scheme) {
  const auto address = url_pattern::detail::parse_url(start_address);
  if (!address) return std::string(opaque_origin);
  const std::string& scheme = address->scheme;

  if (scheme == "data") return std::string(opaque_origin);
  if (scheme == "http" || scheme == "https") {
    if (!address->host || address->host->empty()) return std::string(opaque_origin);
    std::string origin = scheme + "://" + *address->host;
    // The parser has already dropped a default port.
    if (address->port) origin += ":" + std::to_string(*address->port);
    return origin;
  }
  if (flavour.is_windows()) {
    std::string origin(web::Flavour::transport_scheme(use_https_scheme));
    return origin.append("://").append(scheme).append(".localhost");
  }
  return scheme + "://localhost";
}

}  // namespace orvik::content
