#pragma once
// The screens of the default display.

#include <vector>

#include "web/geometry.hpp"
#include "platform/monitor.hpp"
#include "support/result.hpp"

namespace orvik::platform::gtk {

std::vector<Monitor> display_monitors();

// Where the pointer of the default seat is on the screen.
Result<web::Position> pointer_position();

}  // namespace orvik::platform::gtk
