/*
 * Builds a comparable origin text from an address parsed with Boost.URL: the lowercased scheme and
 * host, plus the port only when it differs from the scheme's default.
 */
#include "platform/browsing/web_origin.hpp"

#include <boost/url/parse.hpp>

#include "support/text.hpp"

namespace orvik::platform::browsing {

namespace {

// Only http, ws, https and wss have a default here; for any other scheme every written port stays
// in the origin.
std::string_view default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  return {};
}

}  // namespace

std::optional<std::string> origin_of(std::string_view url) {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed || !parsed->has_authority()) return std::nullopt;
  const std::string scheme = ascii_lowercase(parsed->scheme());
  const std::string host = ascii_lowercase(parsed->encoded_host());
  if (host.empty()) return std::nullopt;
  std::string origin = scheme + "://" + host;
  const std::string_view port = parsed->port();
  if (parsed->has_port() && !port.empty() && port != default_port(scheme)) {
    origin += ':';
    origin += port;
  }
  return origin;
}

bool same_origin(std::string_view a, std::string_view b) {
  auto first = origin_of(a);
  // Two addresses that both lack an origin do not count as the same.
  return first && first == origin_of(b);
}

}  // namespace orvik::platform::browsing
