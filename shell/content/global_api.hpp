#pragma once
// The global page API bundle (script 8 of every page), joined from shell/content/global_api/ at
// build time and embedded.

#include <span>
#include <string_view>

#include "support/embedded_file.hpp"

namespace orvik::content {

// The embedded bundle (one file); generated.
std::span<const EmbeddedFile> global_api_files();

std::string_view global_api_script();

}  // namespace orvik::content
