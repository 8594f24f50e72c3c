/*
 * Queries and prods the X server for the engine tests. It finds viewable windows by title, reads
 * geometry, pointer, screen size, pixels and cardinal properties, and asks windows to close. One
 * connection, opened in the constructor with retries for about 5 s, is shared by every method. An
 * error handler that swallows every error is installed, so a window vanishing mid-query makes that
 * call fail instead of ending the process. The wait_ methods poll until a deadline and check at
 * least once even with a zero timeout.
 */
#include "x11_window.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace orvik::engine_test {

namespace {

Display* as_display(void* display) { return static_cast<Display*>(display); }

// Returning 0 ignores every asynchronous X error, such as BadWindow for a window destroyed between
// listing and querying.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Prefers the UTF-8 _NET_WM_NAME and falls back to the legacy WM_NAME through XFetchName. Returns
// nullopt when neither property is set.
std::optional<std::string> title_of(Display* display, Window window) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &items, &after,
                         &data) == Success && data) {
    // For a format-8 property, `items` counts bytes, so the title takes that length rather than
    // relying on a terminator.
    std::string title(reinterpret_cast<char*>(data), items);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    std::string title(name);
    XFree(name);
    return title;
  }
  return std::nullopt;
}

// Walks the whole tree depth first, each parent before its children, so windows nested inside
// frames are visited too.
void collect_windows(Display* display, Window parent, std::vector<Window>& into) {
  Window root = 0, parent_of = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &parent_of, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    into.push_back(children[i]);
    collect_windows(display, children[i], into);
  }
  // The children array is freed only after the recursion, which reads it by index.
  if (children) XFree(children);
}

}  // namespace

X11Display::X11Display() {
  // A busy virtual display now and then refuses a connection for a moment (seen on loaded
  // machines while the previous test's client processes were still going): try for a while.
  display_ = XOpenDisplay(nullptr);
  // Up to 50 retries 100 ms apart, about 5 s beyond the first try.
  for (int tries = 0; !display_ && tries < 50; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    display_ = XOpenDisplay(nullptr);
  }
  if (!display_) throw std::runtime_error("no X display (set DISPLAY, e.g. run under xvfb-run)");
  XSetErrorHandler(ignore_errors);
}

X11Display::~X11Display() {
  XCloseDisplay(as_display(display_));
}

std::optional<WindowInfo> X11Display::wait_for_window(const std::string& title, std::chrono::milliseconds timeout) {
  Display* display = as_display(display_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    std::vector<Window> windows;
    collect_windows(display, DefaultRootWindow(display), windows);
    for (Window window : windows) {
      XWindowAttributes attributes;
      // Unmapped or hidden windows are skipped. A failed attributes query, with errors swallowed,
      // skips the window as well.
      if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) continue;
      // The first match in tree order wins. The size reported is the window's own, not its
      // frame's.
      if (title_of(display, window) == title) return WindowInfo{window, attributes.width, attributes.height};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool X11Display::window_exists(unsigned long id) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(as_display(display_), id, &attributes) != 0;
}

std::optional<WindowGeometry> X11Display::geometry(unsigned long id) {
  Display* display = as_display(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, id, &attributes)) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translating the window's origin to the root gives its screen position even when it sits inside
  // a frame.
  if (!XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return std::nullopt;
  return WindowGeometry{x, y, attributes.width, attributes.height};
}

std::optional<WindowGeometry> X11Display::wait_for_size(unsigned long id, int width, int height,
                                                        std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<WindowGeometry> last;
  do {
    last = geometry(id);
    if (last && last->width == width && last->height == height) return last;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  // On timeout the last geometry read is returned, not nullopt, so callers must compare the size
  // themselves.
  return last;
}

std::optional<std::pair<int, int>> X11Display::pointer() {
  Display* display = as_display(display_);
  Window root = 0;
  Window child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y, &mask)) {
    return std::nullopt;
  }
  return std::pair{root_x, root_y};
}

std::pair<int, int> X11Display::screen_size() {
  Display* display = as_display(display_);
  return {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

// Sends the standard WM_DELETE_WINDOW protocol message, the same one a close button leads to.
// Whether the window actually closes is up to its client.
void X11Display::request_close(unsigned long id) {
  Display* display = as_display(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, id, False, NoEventMask, &event);
  // XFlush only sends the message; it does not wait for any reaction.
  XFlush(display);
}

std::uint32_t X11Display::pixel(unsigned long id, int x, int y) {
  Display* display = as_display(display_);
  XImage* image = XGetImage(display, id, x, y, 1, 1, AllPlanes, ZPixmap);
  // 0xFFFFFFFF marks a failed read. It can never equal a real result, which is masked to 24 bits.
  if (!image) return 0xFFFFFFFF;
  const unsigned long value = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Only the low 24 bits are kept, dropping any higher byte the visual carries.
  return static_cast<std::uint32_t>(value & 0xFFFFFF);
}

}  // namespace orvik::engine_test

namespace orvik::engine_test {

// Polls every 20 ms and returns true on the first matching read.
bool X11Display::wait_for_pixel(unsigned long id, int x, int y, std::uint32_t colour,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    if (pixel(id, x, y) == colour) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::vector<unsigned long> X11Display::cardinals(unsigned long id, const std::string& property) {
  Display* display = as_display(display_);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // Reads up to 1 << 20 32-bit units of a CARDINAL property in one request. A property of another
  // type, or a missing one, gives an empty vector.
  if (XGetWindowProperty(display, id, XInternAtom(display, property.c_str(), False), 0, 1 << 20, False, XA_CARDINAL,
                         &type, &format, &items, &after, &data) == Success && data) {
    // Xlib hands format-32 items out as longs, which a 64-bit client may get sign-extended.
    if (format == 32) {
      const auto* numbers = reinterpret_cast<const unsigned long*>(data);
      // Masking to 32 bits undoes the sign extension, so a value such as 0x8000FF00 stays
      // 0x8000FF00 on a 64-bit client.
      for (unsigned long i = 0; i < items; ++i) values.push_back(numbers[i] & 0xFFFFFFFFUL);
    }
    XFree(data);
  }
  return values;
}

}  // namespace orvik::engine_test
