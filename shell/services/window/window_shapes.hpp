#pragma once
// The JSON the window and web view families answer with, in device (physical) pixels: window
// positions as signed 32-bit integers, sizes as unsigned ones, monitors and cursor positions.

#include <optional>
#include <string>
#include <vector>

#include "web/geometry.hpp"
#include "platform/monitor.hpp"
#include "platform/window_state.hpp"

namespace orvik::services::window {

// Logical pixels to device pixels, rounded and held within the shape's range.
[[nodiscard]] std::string position_json(web::Position logical, double scale_factor);
[[nodiscard]] std::string size_json(web::Size logical, double scale_factor);
// A 64-bit float as JSON that always reads back as a float ("1.0").
[[nodiscard]] std::string float_json(double number);
[[nodiscard]] std::string cursor_json(web::Position physical);
[[nodiscard]] std::string theme_json(platform::Theme theme);
[[nodiscard]] std::string monitor_json(const platform::Monitor& monitor);
[[nodiscard]] std::string optional_monitor_json(const std::optional<platform::Monitor>& monitor);
[[nodiscard]] std::string string_json(const std::string& text);

// The monitor that holds the largest part of `logical` (a window's frame); none when it lies
// outside every monitor.
[[nodiscard]] std::optional<platform::Monitor> monitor_of(const std::vector<platform::Monitor>& monitors,
                                                          const web::Rect& logical);
// The monitor whose device-pixel bounds contain the point; none when no monitor does.
[[nodiscard]] std::optional<platform::Monitor> monitor_at(const std::vector<platform::Monitor>& monitors, double x,
                                                          double y);
// The primary monitor, or none when there is no monitor.
[[nodiscard]] std::optional<platform::Monitor> primary_of(const std::vector<platform::Monitor>& monitors);

}  // namespace orvik::services::window
