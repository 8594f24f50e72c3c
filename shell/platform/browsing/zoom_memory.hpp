#pragma once
// Page zoom: the steps Ctrl+= and Ctrl+- move through, and the level chosen for each origin,
// remembered in a small JSON file.

#include <filesystem>
#include <string_view>

#include "support/result.hpp"

namespace orvik::platform::browsing {

inline constexpr double default_zoom = 1.0;

// The next step above / below `level` (from 30 % to 300 %); the end step stays where it is.
double zoom_in(double level);
double zoom_out(double level);

class ZoomMemory {
 public:
  explicit ZoomMemory(std::filesystem::path file) : file_(std::move(file)) {}
  // The remembered level, or the default.
  double level(std::string_view origin) const;
  // Remembers the level; the default level is remembered by forgetting the origin.
  [[nodiscard]] Status remember(std::string_view origin, double level);

 private:
  std::filesystem::path file_;
};

}  // namespace orvik::platform::browsing
