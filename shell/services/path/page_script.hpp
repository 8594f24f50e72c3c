#pragma once
// The `path` family's page script: `__ORVIK_INTERNALS__.plugins.path` with `sep` and `delimiter`.

#include <string>
#include <string_view>

#include "web/flavour.hpp"

namespace orvik::services::path {

extern const std::string_view path_plugin_source;  // path_plugin.js, compiled in verbatim

// The script filled with the flavour's separator and delimiter.
[[nodiscard]] std::string page_script(const web::Flavour& flavour);

}  // namespace orvik::services::path
