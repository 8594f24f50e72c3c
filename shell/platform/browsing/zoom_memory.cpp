/*
 * Moves the zoom level through a fixed table of steps and keeps a level for each origin in a JSON
 * object file. The file is read afresh on every lookup and rewritten on every change.
 */
#include "platform/browsing/zoom_memory.hpp"

#include <array>
#include <cmath>

#include "platform/browsing/atomic_file.hpp"

namespace orvik::platform::browsing {

namespace {

constexpr std::array<double, 13> zoom_steps = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// A level within this distance of a step counts as that step, so zoom_in(1.0999) gives 1.25, not
// 1.1.
constexpr double tolerance = 0.001;

}  // namespace

double zoom_in(double level) {
  for (double step : zoom_steps) {
    if (step > level + tolerance) return step;
  }
  // At or above 3.0 the top step is returned, even for a level above the table.
  return zoom_steps.back();
}

double zoom_out(double level) {
  for (auto step = zoom_steps.rbegin(); step != zoom_steps.rend(); ++step) {
    // Walks the table from the top and returns the first step clearly below the level, e.g. 1.0
    // gives 0.9.
    if (*step < level - tolerance) return *step;
  }
  return zoom_steps.front();
}

double ZoomMemory::level(std::string_view origin) const {
  const auto levels = read_json_object(file_);
  const auto* value = levels.if_contains(origin);
  if (!value || !value->is_number()) return default_zoom;
  const double level = value->to_number<double>();
  // A hand-edited file cannot make a page unreadable.
  if (!std::isfinite(level) || level < zoom_steps.front() || level > zoom_steps.back()) return default_zoom;
  return level;
}

Status ZoomMemory::remember(std::string_view origin, double level) {
  auto levels = read_json_object(file_);
  // A level near the default erases the entry rather than storing it; when there is no entry to
  // erase, the file is not written.
  if (std::abs(level - default_zoom) < tolerance) {
    if (!levels.contains(origin)) return {};
    levels.erase(origin);
  } else {
    levels[origin] = level;
  }
  return write_json_object(file_, levels);
}

}  // namespace orvik::platform::browsing
