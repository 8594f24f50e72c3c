#pragma once
// The origin of an address (scheme, host, port) as one comparable text. Every part of the
// program that asks whether two addresses share an origin asks here; the web-process extension
// links this too, so it depends on nothing but the standard library.

#include <optional>
#include <string>
#include <string_view>

namespace orvik::web {

// "scheme://host" or "scheme://host:port" of an absolute address, scheme and host in lower case
// and the scheme's default port left out ("https://A.example:443/x" and "https://a.example" give
// the same text). Nothing for an address without a host (about:blank, data:, file:///…), one that
// is not absolute, or one whose authority does not parse (a port that is not a number up to 65535).
[[nodiscard]] std::optional<std::string> origin_of(std::string_view address);

// True when both addresses have an origin and it is the same.
[[nodiscard]] bool same_origin(std::string_view a, std::string_view b);

}  // namespace orvik::web
