#pragma once
// A file compiled into the executable at build time (see cmake/EmbedFiles.cmake).

#include <string_view>

namespace orvik {

struct EmbeddedFile {
  std::string_view name;   // file name without folders
  std::string_view bytes;  // content, byte for byte
};

}  // namespace orvik
