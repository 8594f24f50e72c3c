#pragma once
// The global page API bundle (script 8 of every page), joined from shell/content/global_api/ at
// build time and embedded.

#include <string_view>

namespace orvik::content {

// The joined bundle, compiled in verbatim (CMakeLists.txt here).
extern const std::string_view global_api_source;

std::string_view global_api_script();

}  // namespace orvik::content
