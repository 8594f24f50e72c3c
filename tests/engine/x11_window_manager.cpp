/*
 * Starts an openbox window manager on the test display, unless one already announces itself
 * through the root window's _NET_SUPPORTING_WM_CHECK, and stops it again on destruction. Geometry
 * comes from plain Xlib queries. Moves, activation and maximizing go to the manager as EWMH client
 * messages sent to the root window. Clicks are faked through the XTest extension. The constructor
 * opens the display that every other method uses, and it installs an error handler that ignores X
 * errors.
 */
#include "x11_window_manager.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace orvik::engine_test {
namespace {

using namespace std::chrono_literals;

// The header keeps the display as void* so it need not include Xlib; this gives it back its type.
Display* as_display(void* display) { return static_cast<Display*>(display); }

// Xlib's default handler ends the process on an error such as BadWindow for a closed window;
// returning 0 lets the failing call report through its status instead.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Reads a WINDOW-typed property and yields a value only when exactly one item came back; a missing
// property, a failed request or any other count gives nullopt.
std::optional<Window> window_property(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, XA_WINDOW, &type, &format,
                         &items, &after, &data) != Success || !data) {
    return std::nullopt;
  }
  std::optional<Window> found;
  // Xlib hands format-32 items back as longs, so one Window can be read straight from the buffer.
  if (items == 1) found = *reinterpret_cast<Window*>(data);
  XFree(data);
  return found;
}

// EWMH requests go to the root window with both substructure masks so that the manager, which
// redirects the root's substructure, receives them.
void send_to_root(Display* display, Window window, const char* message, long a, long b, long c) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, message, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = a;
  event.xclient.data.l[1] = b;
  event.xclient.data.l[2] = c;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

}  // namespace

X11WindowManager::X11WindowManager() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) throw std::runtime_error("no X display");
  XSetErrorHandler(ignore_errors);
  // An already running manager is reused; manager_ stays -1, so the destructor leaves that manager
  // alone.
  if (manager_running()) return;
  manager_ = fork();
  if (manager_ == 0) {
    // The child becomes openbox; --sm-disable keeps it from joining a session manager. _exit skips
    // the parent's atexit handlers if exec fails.
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Polls every 50ms for up to 10s until the new manager's check window is announced.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!manager_running()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the window manager did not start");
    std::this_thread::sleep_for(50ms);
  }
}

X11WindowManager::~X11WindowManager() {
  if (manager_ > 0) {
    kill(manager_, SIGTERM);
    // Reaps the child so that it does not linger as a zombie.
    waitpid(manager_, nullptr, 0);
    // The next test's manager must not find this one's check window still announced.
    XDeleteProperty(as_display(display_), DefaultRootWindow(as_display(display_)),
                    XInternAtom(as_display(display_), "_NET_SUPPORTING_WM_CHECK", False));
    // Makes sure the property deletion reaches the server before the connection closes.
    XSync(as_display(display_), False);
  }
  XCloseDisplay(as_display(display_));
}

bool X11WindowManager::manager_running() {
  Display* display = as_display(display_);
  auto check = window_property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
  if (!check) return false;
  // The check window names itself while its manager lives.
  auto self = window_property(display, *check, "_NET_SUPPORTING_WM_CHECK");
  return self && *self == *check;
}

std::optional<ScreenRect> X11WindowManager::client_rect(unsigned long window) {
  Display* display = as_display(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // Maps the window's own origin into root coordinates, which puts any frame offset into x and y.
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return ScreenRect{x, y, attributes.width, attributes.height};
}

std::optional<ScreenRect> X11WindowManager::frame_rect(unsigned long window) {
  Display* display = as_display(display_);
  Window current = window;
  // Climbs the parents until the one just below root; that ancestor is the frame, and an unframed
  // top-level window is itself.
  for (;;) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, current, &root, &parent, &children, &count)) return std::nullopt;
    if (children) XFree(children);
    if (parent == root) break;
    current = parent;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, current, &attributes)) return std::nullopt;
  // The ancestor's parent is root, so its x and y are already screen positions.
  return ScreenRect{attributes.x, attributes.y, attributes.width, attributes.height};
}

void X11WindowManager::resize(unsigned long window, int width, int height) {
  XResizeWindow(as_display(display_), window, width, height);
  XFlush(as_display(display_));
}

void X11WindowManager::move(unsigned long window, int x, int y) {
  // _NET_MOVERESIZE_WINDOW with static gravity off: the frame's top-left goes to (x, y).
  constexpr long north_west = 1;
  // Bits 8 and 9 say only x and y are given, so the size is kept. Gravity 1 and source 2 in bits
  // 12–13 make the whole flags word 0x2301.
  constexpr long x_and_y = (1 << 8) | (1 << 9);
  constexpr long from_pager = 2L << 12;
  Display* display = as_display(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = north_west | x_and_y | from_pager;
  event.xclient.data.l[1] = x;
  event.xclient.data.l[2] = y;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
}

void X11WindowManager::activate(unsigned long window) {
  // Source 2 marks a pager-like request; CurrentTime and a 0 current-active window fill the
  // remaining fields.
  send_to_root(as_display(display_), window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void X11WindowManager::set_maximized(unsigned long window, bool maximized) {
  Display* display = as_display(display_);
  // EWMH actions: 0 removes the listed states, 1 adds them. Both axes go in one message so they
  // change together.
  constexpr long remove = 0, add = 1;
  send_to_root(display, window, "_NET_WM_STATE", maximized ? add : remove,
               static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
               static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)));
}

unsigned long X11WindowManager::create_other_window() {
  Display* display = as_display(display_);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 150, 0, 0, 0xFFFFFF);
  XStoreName(display, window, "other window");
  XMapWindow(display, window);
  XFlush(display);
  return window;
}

void X11WindowManager::click(int x, int y, int count) {
  Display* display = as_display(display_);
  // Screen -1 means the current screen. The pause lets the pointer settle before the button goes
  // down.
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(50ms);
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(40ms);
  }
}

bool X11WindowManager::is_maximized(unsigned long window) {
  Display* display = as_display(display_);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The length argument counts 32-bit units, so at most 64 state atoms are read.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                         &format, &items, &after, &data) != Success || !data) {
    return false;
  }
  const Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  bool has_vertical = false, has_horizontal = false;
  const auto* atoms = reinterpret_cast<Atom*>(data);
  for (unsigned long i = 0; i < items; ++i) {
    has_vertical |= atoms[i] == vertical;
    has_horizontal |= atoms[i] == horizontal;
  }
  XFree(data);
  // A window maximized on only one axis reports false.
  return has_vertical && has_horizontal;
}

}  // namespace orvik::engine_test
