/*
 * Drives input into a window over its own X connection, using the X test extension to fake key and
 * button events as if they came from hardware. The constructor opens the connection and requires
 * the extension, and the destructor closes it. `press` and `click` each end with XSync, so the
 * server has taken every event before they return.
 */
#include "x11_keyboard.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace orvik::engine_test {

namespace {

Display* as_display(void* display) { return static_cast<Display*>(display); }

}  // namespace

X11Keyboard::X11Keyboard() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw std::runtime_error("no X display (set DISPLAY, e.g. run under xvfb-run)");
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(as_display(display_), &event_base, &error_base, &major, &minor)) {
    throw std::runtime_error("the X display has no test extension");
  }
}

X11Keyboard::~X11Keyboard() {
  XCloseDisplay(as_display(display_));
}

void X11Keyboard::press(unsigned long window, const std::vector<std::string>& keys) {
  Display* display = as_display(display_);
  XRaiseWindow(display, window);
  // Focus is set first because faked key events go to the focused window, not to the window named
  // in the call.
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  std::vector<KeyCode> codes;
  for (const auto& name : keys) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    // An unknown key name, or a keysym with no key in the current map, gives code 0. That throws
    // before any key goes down, so no key is left held.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code == 0) throw std::runtime_error("no key for " + name);
    codes.push_back(code);
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display, code, True, CurrentTime);
  // Releasing in reverse order lets modifiers such as Control_L stay down until the other keys are
  // up.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) XTestFakeKeyEvent(display, *code, False, CurrentTime);
  XSync(display, False);
}

void X11Keyboard::click(unsigned long window, int x, int y) {
  Display* display = as_display(display_);
  int root_x = 0, root_y = 0;
  ::Window child = 0;
  // Turns content coordinates into root coordinates, because the motion event with screen -1 moves
  // the pointer in root terms on the current screen.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XSync(display, False);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
}

}  // namespace orvik::engine_test
