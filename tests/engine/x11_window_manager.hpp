#pragma once
// A real window manager on the test display, for tests of what only a managed window shows
// (frames, moves, focus), and the X requests such tests make of it.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace orvik::engine_test {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class X11WindowManager {
 public:
  // Starts the window manager on $DISPLAY unless one runs already; throws when it does not come up.
  X11WindowManager();
  ~X11WindowManager();  // stops the window manager it started
  X11WindowManager(const X11WindowManager&) = delete;
  X11WindowManager& operator=(const X11WindowManager&) = delete;

  // The client area of a top-level window, its position in root coordinates.
  std::optional<ScreenRect> client_rect(unsigned long window);
  // The frame the window manager put around the window (the window itself when it has none).
  std::optional<ScreenRect> frame_rect(unsigned long window);
  // Asks for a new client size or frame position, as another program would.
  void resize(unsigned long window, int width, int height);
  void move(unsigned long window, int x, int y);
  // Asks the window manager to activate (focus and raise) the window.
  void activate(unsigned long window);
  // Asks the window manager to maximize the window both ways, or to restore it, as a pager would.
  void set_maximized(unsigned long window, bool maximized);
  // A plain mapped top-level window of this test, to take the focus away.
  unsigned long create_other_window();
  // Sends a primary-button click (or several, fast) at a root position through the test extension.
  void click(int x, int y, int count);
  // Whether the window manager reports the window as maximized both ways.
  bool is_maximized(unsigned long window);

 private:
  bool manager_running();

  void* display_ = nullptr;
  pid_t manager_ = -1;
};

}  // namespace orvik::engine_test
