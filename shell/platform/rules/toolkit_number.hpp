#pragma once
// Numbers that reach a toolkit's integer geometry calls. They may come from pages (window sizes,
// positions), so they are checked before any cast: a double outside the target range, or not a
// number at all, has no integer value, and casting it would be undefined.

#include <cmath>
#include <limits>
#include <optional>

namespace orvik::platform {

// The toolkit's coordinate range: window systems keep positions and sizes in 16 bits.
inline constexpr double toolkit_coordinate_min = -32768.0;
inline constexpr double toolkit_coordinate_max = 32767.0;

// `value` rounded to the nearest integer when it lies within [min, max]; nothing otherwise.
[[nodiscard]] inline std::optional<int> checked_toolkit_int(double value, double min = toolkit_coordinate_min,
                                                           double max = toolkit_coordinate_max) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = std::nearbyint(value);
  if (rounded < min || rounded > max) return std::nullopt;
  return static_cast<int>(rounded);
}

// A size: at least 0 and within the coordinate range.
[[nodiscard]] inline std::optional<int> checked_toolkit_size(double value) {
  return checked_toolkit_int(value, 0.0, toolkit_coordinate_max);
}

}  // namespace orvik::platform
