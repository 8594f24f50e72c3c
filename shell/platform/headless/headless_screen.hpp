#pragma once
// The simulated screens, unless a test sets its own.

#include <vector>

#include "platform/monitor.hpp"

namespace orvik::platform {

// One full-HD primary screen at scale 1, the size of the virtual display the engine tests use.
std::vector<Monitor> default_headless_monitors();

}  // namespace orvik::platform
