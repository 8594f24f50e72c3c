#pragma once
// The screens of the default display.

#include <vector>

#include "platform/monitor.hpp"

namespace orvik::platform::gtk {

std::vector<Monitor> display_monitors();

}  // namespace orvik::platform::gtk
