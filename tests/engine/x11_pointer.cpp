/*
 * Moves and drags the pointer on the test display through the X test extension, and reads the
 * shown cursor's name through XFixes. Every method works in root coordinates over one connection
 * and flushes with XSync. Both drags press button 1, move in even integer steps with sleeps so the
 * window manager can follow, then release.
 */
#include "x11_pointer.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace orvik::engine_test {
namespace {

using namespace std::chrono_literals;

Display* as_display(void* display) { return static_cast<Display*>(display); }

}  // namespace

X11Pointer::X11Pointer() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw std::runtime_error("no X display");
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XFixesQueryExtension(as_display(display_), &event_base, &error_base) ||
      !XFixesQueryVersion(as_display(display_), &major, &minor)) {
    throw std::runtime_error("the X server has no XFixes extension");
  }
}

X11Pointer::~X11Pointer() { XCloseDisplay(as_display(display_)); }

void X11Pointer::move_to(int x, int y) {
  XTestFakeMotionEvent(as_display(display_), -1, x, y, CurrentTime);
  XSync(as_display(display_), False);
}

void X11Pointer::drag(int from_x, int from_y, int to_x, int to_y) {
  Display* display = as_display(display_);
  move_to(from_x, from_y);
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  // The window manager takes over the drag a little after the press: move in steps, as a hand would.
  std::this_thread::sleep_for(150ms);
  constexpr int steps = 10;
  for (int step = 1; step <= steps; ++step) {
    // Integer steps from (0,0) to (105,0) give x 10, 21, … 105. The last step always lands exactly
    // on the target, because step / steps is then 1.
    move_to(from_x + (to_x - from_x) * step / steps, from_y + (to_y - from_y) * step / steps);
    std::this_thread::sleep_for(30ms);
  }
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

void X11Pointer::drag_through(const std::vector<std::pair<int, int>>& points, int steps,
                              std::chrono::milliseconds pause) {
  // With no points nothing is pressed. With one point the button goes down and comes up at that
  // point.
  if (points.empty()) return;
  Display* display = as_display(display_);
  auto [x, y] = points.front();
  move_to(x, y);
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(150ms);
  for (std::size_t leg = 1; leg < points.size(); ++leg) {
    const auto [to_x, to_y] = points[leg];
    for (int step = 1; step <= steps; ++step) {
      move_to(x + (to_x - x) * step / steps, y + (to_y - y) * step / steps);
      std::this_thread::sleep_for(pause);
    }
    // Each leg starts from the previous target, so the legs join without a jump.
    x = to_x;
    y = to_y;
  }
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

std::string X11Pointer::cursor_name() {
  Display* display = as_display(display_);
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return {};
  // The name is copied into a std::string before XFree releases the image that holds it.
  std::string name = image->name ? image->name : "";
  XFree(image);
  return name;
}

}  // namespace orvik::engine_test
