#pragma once
// The pointer on the test display, as a user moves it: moves, press-and-drag through the X test
// extension, and the name of the cursor the server shows where the pointer is.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orvik::engine_test {

class X11Pointer {
 public:
  X11Pointer();  // throws when there is no display
  ~X11Pointer();
  X11Pointer(const X11Pointer&) = delete;
  X11Pointer& operator=(const X11Pointer&) = delete;

  // Moves the pointer to a root position.
  void move_to(int x, int y);
  // Presses the primary button at one root position, moves in steps to another and releases there.
  void drag(int from_x, int from_y, int to_x, int to_y);
  // Presses the primary button at the first root position, moves in `steps` steps to each next one
  // in turn, pausing `pause` between steps, and releases at the last.
  void drag_through(const std::vector<std::pair<int, int>>& points, int steps, std::chrono::milliseconds pause);
  // The name the shown cursor was loaded under ("e-resize" …); empty for an unnamed cursor.
  std::string cursor_name();

 private:
  void* display_ = nullptr;
};

}  // namespace orvik::engine_test
