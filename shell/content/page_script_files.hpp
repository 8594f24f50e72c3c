#pragma once
// The page scripts of shell/content/scripts/, compiled in verbatim (see orvik_embed_files in
// this folder's CMakeLists.txt).

#include <span>

#include "support/embedded_file.hpp"

namespace orvik::content {

std::span<const orvik::EmbeddedFile> page_script_files();

}  // namespace orvik::content
