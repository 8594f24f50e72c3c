/*
 * Checks that a text is an absolute URL by the generic URI syntax and rewrites it the way browsers
 * do. After a range check on any port and a host check for web schemes, a special scheme gets its
 * registered-name host lowered, any port that effective_port rejects removed, and an empty path
 * made "/". effective_port reads the same port text through port_value and drops the scheme's
 * default port, so both functions apply the same 65535 limit.
 */
#include "web/absolute_url.hpp"

#include <boost/url/parse.hpp>

#include "support/text.hpp"
#include "web/url_scheme.hpp"

namespace orvik::web {

namespace {

// The special schemes whose addresses always have a host.
bool is_web_scheme(std::string_view scheme) { return is_special_scheme(scheme) && scheme != "file"; }

// The decimal port text, or nothing when it is out of range.
std::optional<std::uint32_t> port_value(std::string_view digits) {
  // The range is checked after every digit, so value stays at most 655359 and cannot overflow.
  std::uint32_t value = 0;
  for (const char digit : digits) {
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
  const std::string scheme = ascii_lowercase(address.scheme());
  if (is_web_scheme(scheme) && address.encoded_host().empty()) return std::nullopt;

  boost::urls::url url(address);
  url.set_scheme(scheme);
  if (is_special_scheme(scheme)) {
    // Only a registered name is lowered; IP literals are left as parsed.
    if (url.has_authority() && url.host_type() == boost::urls::host_type::name) {
      url.set_encoded_host(ascii_lowercase(url.encoded_host()));
    }
    if (url.has_port() && !effective_port(url)) url.remove_port();
    if (url.encoded_path().empty()) url.set_path_absolute(true);
  }
  return url;
}

std::optional<std::uint16_t> effective_port(boost::urls::url_view url) {
  if (!url.has_port() || url.port().empty()) return std::nullopt;
  const auto value = port_value(url.port());
  if (!value) return std::nullopt;
  const auto port = static_cast<std::uint16_t>(*value);
  if (default_port(ascii_lowercase(url.scheme())) == port) return std::nullopt;
  return port;
}

}  // namespace orvik::web
