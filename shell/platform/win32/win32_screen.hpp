#pragma once
// The monitors and the mouse pointer as Windows reports them. Windows speaks physical pixels;
// the platform interface takes logical ones, each monitor's at its own scale factor.

#include <vector>

#include "platform/monitor.hpp"
#include "platform/win32/win32_compat.hpp"
#include "support/result.hpp"

namespace orvik::platform::win32 {

// One monitor: its device name, bounds and work area divided by its scale factor.
[[nodiscard]] Monitor monitor_of(HMONITOR monitor);
// Every monitor, the primary one first, then in the system's order.
[[nodiscard]] std::vector<Monitor> display_monitors();
// The pointer on the virtual screen, divided by the scale factor of the monitor it is on.
[[nodiscard]] Result<web::Position> pointer_position();

}  // namespace orvik::platform::win32
