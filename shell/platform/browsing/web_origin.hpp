#pragma once
// The origin of an address (scheme, host, port), as one comparable text.

#include <optional>
#include <string>
#include <string_view>

namespace orvik::platform::browsing {

// "scheme://host" or "scheme://host:port", lowercased, the scheme's default port left out (so
// "https://A.example:443/x" and "https://a.example" give the same text). Nothing for an address
// without a host (about:blank, data:, file:) or one that does not parse.
std::optional<std::string> origin_of(std::string_view url);

// True when both addresses have an origin and it is the same.
bool same_origin(std::string_view a, std::string_view b);

}  // namespace orvik::platform::browsing
