#pragma once
// The window origin of a web view: the origin text that local responses name in
// "Access-Control-Allow-Origin", fixed from the web view's start address when it is prepared.

#include <string>
#include <string_view>

#include "web/flavour.hpp"

namespace orvik::content {

// From the absolute start address of a web view:
// - scheme "data": "null";
// - "http"/"https" with a host: scheme "://" host, and ":" port when the port is not the scheme's
//   default; without a host: "null";
// - any other scheme NAME: "http://NAME.localhost" ("https" with `use_https_scheme`) on the
//   windows flavour, "NAME://localhost" on the unix flavour.
// An address that does not parse as an absolute address gives "null", the opaque origin.
[[nodiscard]] std::string window_origin(const web::Flavour& flavour, std::string_view start_address,
                                        bool use_https_scheme);

}  // namespace orvik::content
