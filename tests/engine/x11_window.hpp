#pragma once
// Finds and drives a top-level window on the X display of an engine test.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvik::engine_test {

struct WindowInfo {
  unsigned long id = 0;
  int width = 0;   // inner size: the client area, without frame
  int height = 0;
};

// Where a window is on the screen and how large it is, as the X server keeps it.
struct WindowGeometry {
  int x = 0;  // of its top-left corner, on the root window
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

class X11Display {
 public:
  X11Display();  // opens $DISPLAY; throws without one
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // Waits for a mapped top-level window whose title is exactly `title`.
  std::optional<WindowInfo> wait_for_window(const std::string& title, std::chrono::milliseconds timeout);
  bool window_exists(unsigned long id);
  std::optional<WindowGeometry> geometry(unsigned long id);
  // Waits until the window has `width` × `height`; its last geometry either way.
  std::optional<WindowGeometry> wait_for_size(unsigned long id, int width, int height, std::chrono::milliseconds timeout);
  // Where the pointer is on the root window.
  std::optional<std::pair<int, int>> pointer();
  // The size of the default screen.
  std::pair<int, int> screen_size();
  // Asks the window to close, as the title bar's close button would.
  void request_close(unsigned long id);
  // A property of 32-bit numbers (type CARDINAL) of the window, such as "_NET_WM_ICON"; empty when
  // the window has none.
  std::vector<unsigned long> cardinals(unsigned long id, const std::string& property);
  // The colour (0xRRGGBB) of one pixel of the window's content.
  std::uint32_t pixel(unsigned long id, int x, int y);
  // Waits until that pixel shows `colour` (the page has painted); false on timeout.
  bool wait_for_pixel(unsigned long id, int x, int y, std::uint32_t colour, std::chrono::milliseconds timeout);

 private:
  void* display_ = nullptr;
};

}  // namespace orvik::engine_test
