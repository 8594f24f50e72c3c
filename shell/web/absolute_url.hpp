#pragma once
// Parsing a caller's address (an "Origin" header value, the address of a posting document) as an
// absolute URL.

#include <cstdint>
#include <optional>
#include <string_view>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

namespace orvik::web {

// An absolute URL: a scheme, then the rest by the generic URI syntax. A port above 65535 does
// not parse, and neither does an address of a web scheme (http, https, ws, wss, ftp) without a
// host, since browsers never produce such addresses. "null", the origin of an opaque document,
// is no URL. As browsers do, the scheme is written in lower case, and an address of a web scheme
// or "file" gets its host in lower case, loses a default port and gets "/" for an empty path:
// the origin "https://Example.com:443" becomes "https://example.com/".
[[nodiscard]] std::optional<boost::urls::url> parse_absolute_url(std::string_view text);

// The port of a URL, or nothing when it names none or names the default port of its scheme.
[[nodiscard]] std::optional<std::uint16_t> effective_port(boost::urls::url_view url);

}  // namespace orvik::web
