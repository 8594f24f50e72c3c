/*
 * Turns window geometry, monitors, the theme and text into JSON fragments by joining strings, and
 * picks one monitor out of a list. Logical coordinates are multiplied by a scale factor, rounded,
 * and clamped into the target integer type before they are written. Floats go through
 * `json_reading::float_text`, so they always carry a decimal point, and non-finite floats become
 * `null`. `monitor_of` chooses by largest overlap area, `monitor_at` by whether the monitor's
 * device-pixel bounds contain the point, and `primary_of` by the primary flag, falling back to the
 * first monitor.
 */
#include "services/window/window_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include "support/json_reading.hpp"

namespace orvik::services::window {

namespace {

template <class Integer>
Integer device_pixels(double logical, double scale_factor) {
  // Worked example: logical 100.5 at scale 1.5 is 150.75, which rounds to 151. A NaN or infinite
  // product gives 0. Anything outside the type's range is clamped to its nearest end, so -3
  // becomes 0 for `uint32_t`.
  const double scaled = std::round(logical * scale_factor);
  if (!std::isfinite(scaled)) return 0;
  const double low = static_cast<double>(std::numeric_limits<Integer>::min());
  const double high = static_cast<double>(std::numeric_limits<Integer>::max());
  return static_cast<Integer>(std::clamp(scaled, low, high));
}

double overlap(double start_a, double length_a, double start_b, double length_b) {
  // The length shared by two one-dimensional spans. For spans [0,100) and [50,200): min(100,250) −
  // max(0,50) = 50. Spans that do not meet give a negative difference, which is floored to 0.
  return std::max(0.0, std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b));
}

}  // namespace

std::string position_json(web::Position logical, double scale_factor) {
  return R"({"x":)" + std::to_string(device_pixels<std::int32_t>(logical.x, scale_factor)) + R"(,"y":)" +
         std::to_string(device_pixels<std::int32_t>(logical.y, scale_factor)) + "}";
}

std::string size_json(web::Size logical, double scale_factor) {
  return R"({"width":)" + std::to_string(device_pixels<std::uint32_t>(logical.width, scale_factor)) +
         R"(,"height":)" + std::to_string(device_pixels<std::uint32_t>(logical.height, scale_factor)) + "}";
}

std::string float_json(double number) {
  // `float_text` writes "NaN", "inf" or "-inf", none of which is valid JSON, so non-finite values
  // are written as `null` instead.
  if (!std::isfinite(number)) return "null";
  return json_reading::float_text(number);
}

std::string cursor_json(web::Position physical) {
  return R"({"x":)" + float_json(physical.x) + R"(,"y":)" + float_json(physical.y) + "}";
}

std::string theme_json(platform::Theme theme) { return theme == platform::Theme::dark ? R"("dark")" : R"("light")"; }

// Serializing a Boost.JSON string yields a quoted literal with JSON escaping applied.
std::string string_json(const std::string& text) { return boost::json::serialize(boost::json::string(text)); }

std::string monitor_json(const platform::Monitor& monitor) {
  const double scale = monitor.scale_factor;
  // A monitor with an empty name reports `null` rather than "".
  return R"({"name":)" + (monitor.name.empty() ? std::string("null") : string_json(monitor.name)) +
         R"(,"size":)" + size_json(monitor.bounds.size, scale) + R"(,"position":)" +
         position_json(monitor.bounds.position, scale) + R"(,"workArea":{"position":)" +
         position_json(monitor.work_area.position, scale) + R"(,"size":)" + size_json(monitor.work_area.size, scale) +
         R"(},"scaleFactor":)" + float_json(scale) + "}";
}

std::string optional_monitor_json(const std::optional<platform::Monitor>& monitor) {
  return monitor ? monitor_json(*monitor) : "null";
}

std::optional<platform::Monitor> monitor_of(const std::vector<platform::Monitor>& monitors, const web::Rect& logical) {
  std::optional<platform::Monitor> best;
  // The search starts at area 0 and `>` is strict. A frame that overlaps no monitor therefore
  // returns none, and when two monitors tie, the one earlier in the list wins.
  double best_area = 0;
  for (const auto& monitor : monitors) {
    const auto& bounds = monitor.bounds;
    const double area = overlap(logical.position.x, logical.size.width, bounds.position.x, bounds.size.width) *
                        overlap(logical.position.y, logical.size.height, bounds.position.y, bounds.size.height);
    if (area > best_area) {
      best_area = area;
      best = monitor;
    }
  }
  return best;
}

std::optional<platform::Monitor> monitor_at(const std::vector<platform::Monitor>& monitors, double x, double y) {
  for (const auto& monitor : monitors) {
    const double scale = monitor.scale_factor;
    // Bounds are logical, so each monitor's own scale turns them into device pixels before the
    // point is compared. Example: x 1920, width 1920, scale 1.25 spans [2400, 4800). The right and
    // bottom edges are excluded, so a point on a shared edge matches only one monitor.
    const double left = monitor.bounds.position.x * scale;
    const double top = monitor.bounds.position.y * scale;
    if (x >= left && x < left + monitor.bounds.size.width * scale && y >= top &&
        y < top + monitor.bounds.size.height * scale) {
      return monitor;
    }
  }
  return std::nullopt;
}

std::optional<platform::Monitor> primary_of(const std::vector<platform::Monitor>& monitors) {
  for (const auto& monitor : monitors) {
    if (monitor.primary) return monitor;
  }
  // Used only when no monitor carries the primary flag.
  if (!monitors.empty()) return monitors.front();
  return std::nullopt;
}

}  // namespace orvik::services::window
