/*
 * Reads the monitors of the default display and the pointer's screen position from GDK.
 * display_monitors returns an empty list when there is no display and otherwise puts the primary
 * monitor first.
 */
#include "platform/gtk/gtk_screen.hpp"

#include "platform/gtk/gtk_compat.hpp"

namespace orvik::platform::gtk {
namespace {

web::Rect rect_of(const GdkRectangle& area) {
  return web::Rect{{static_cast<double>(area.x), static_cast<double>(area.y)},
              {static_cast<double>(area.width), static_cast<double>(area.height)}};
}

}  // namespace

std::vector<Monitor> display_monitors() {
  std::vector<Monitor> monitors;
  GdkDisplay* display = gdk_display_get_default();
  // Without a default display there is nothing to list, and the result is an empty vector.
  if (!display) return monitors;
  const int count = gdk_display_get_n_monitors(display);
  for (int index = 0; index < count; ++index) {
    GdkMonitor* native = gdk_display_get_monitor(display, index);
    GdkRectangle geometry{};
    GdkRectangle work_area{};
    gdk_monitor_get_geometry(native, &geometry);
    gdk_monitor_get_workarea(native, &work_area);
    const char* model = gdk_monitor_get_model(native);
    Monitor monitor{model ? model : "", rect_of(geometry), rect_of(work_area),
                    static_cast<double>(gdk_monitor_get_scale_factor(native)), gdk_monitor_is_primary(native) != FALSE};
    // The primary screen first.
    if (monitor.primary) {
      // Putting the primary monitor first makes the front of the list the primary screen.
      monitors.insert(monitors.begin(), std::move(monitor));
    } else {
      monitors.push_back(std::move(monitor));
    }
  }
  // When no monitor reports itself as primary, the first one is marked, so a list that is not
  // empty always starts with a primary screen.
  if (!monitors.empty() && !monitors.front().primary) monitors.front().primary = true;
  return monitors;
}

Result<web::Position> pointer_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  // A missing display, seat or pointer all end in the same failure.
  if (!pointer) return Failure{"no pointer device"};
  int x = 0;
  int y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  return web::Position{static_cast<double>(x), static_cast<double>(y)};
}

}  // namespace orvik::platform::gtk
