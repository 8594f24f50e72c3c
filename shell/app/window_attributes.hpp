#pragma once
// The native attributes of a configured window: what the window system is told when it is made.

#include <optional>

#include "config/window_entry.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "platform/window.hpp"

namespace orvik::app {

platform::WindowSpec window_spec(const config::WindowEntry& entry, const std::optional<platform::RgbaImage>& icon);

}  // namespace orvik::app
