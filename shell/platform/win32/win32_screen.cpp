/*
 * Converts Windows monitor and pointer data from physical to logical pixels, dividing by each
 * monitor's DPI over USER_DEFAULT_SCREEN_DPI (96). display_monitors gathers handles through
 * collect, converts each with monitor_of and moves the primary monitor to the front.
 */
#include "platform/win32/win32_screen.hpp"

namespace orvik::platform::win32 {
namespace {

// At 144 DPI the scale is 1.5: a rectangle from 1920 to 3840 becomes x 1280, width 1280.
web::Rect logical(const RECT& rect, double scale) {
  return {{rect.left / scale, rect.top / scale},
          {(rect.right - rect.left) / scale, (rect.bottom - rect.top) / scale}};
}

BOOL CALLBACK collect(HMONITOR monitor, HDC, RECT*, LPARAM data) {
  reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
  // TRUE keeps the enumeration going through every monitor.
  return TRUE;
}

}  // namespace

Monitor monitor_of(HMONITOR native) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  Monitor monitor;
  // A monitor whose information cannot be read comes back as a default Monitor.
  if (!GetMonitorInfoW(native, &info)) return monitor;
  monitor.scale_factor = compat::dpi_for_monitor(native) / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
  monitor.name = compat::narrow(info.szDevice);
  monitor.bounds = logical(info.rcMonitor, monitor.scale_factor);
  monitor.work_area = logical(info.rcWork, monitor.scale_factor);
  monitor.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  return monitor;
}

std::vector<Monitor> display_monitors() {
  std::vector<HMONITOR> natives;
  EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&natives));
  std::vector<Monitor> monitors;
  for (HMONITOR native : natives) {
    Monitor monitor = monitor_of(native);
    if (monitor.primary) {
      // The primary moves to the front; the others keep the system's enumeration order.
      monitors.insert(monitors.begin(), std::move(monitor));
    } else {
      monitors.push_back(std::move(monitor));
    }
  }
  return monitors;
}

Result<web::Position> pointer_position() {
  POINT point{};
  if (!GetCursorPos(&point)) return Failure{compat::error_text(GetLastError())};
  // The nearest monitor gives a scale even when the point lies in a gap between monitors.
  const double scale =
      compat::dpi_for_monitor(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST)) / static_cast<double>(USER_DEFAULT_SCREEN_DPI);
  return web::Position{point.x / scale, point.y / scale};
}

}  // namespace orvik::platform::win32
