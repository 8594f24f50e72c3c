#include "content/window_origin.hpp"

#include "url_pattern/url_pattern_url.hpp"
#include "web/origin.hpp"

namespace orvik::content {

namespace {

constexpr std::string_view opaque_origin = "null";

}  // namespace

// The address is parsed as a browser parses it, so the origin is the one the engine gives the
// page: a host in lower case and Punycode, a default port left out, spaces in a path no obstacle;
// the origin of a web address is then read from the address the parser writes out.
std::string window_origin(const web::Flavour& flavour, std::string_view start_address, bool use_https_scheme) {
  const auto address = url_pattern::detail::parse_url(start_address);
  if (!address) return std::string(opaque_origin);
  const std::string& scheme = address->scheme;

  if (scheme == "data") return std::string(opaque_origin);
  if (scheme == "http" || scheme == "https") return web::origin_of(address->href()).value_or(std::string(opaque_origin));
  if (flavour.is_windows()) {
    std::string origin(web::Flavour::transport_scheme(use_https_scheme));
    return origin.append("://").append(scheme).append(".localhost");
  }
  return scheme + "://localhost";
}

}  // namespace orvik::content
