#pragma once
// Types keys into a window of the engine test's display as a user would, through the X test
// extension: the window gets the keyboard focus, then the keys go down and up. Clicks the same way.

#include <string>
#include <vector>

namespace orvik::engine_test {

class X11Keyboard {
 public:
  X11Keyboard();  // opens $DISPLAY; throws without one or without the test extension
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // Presses a chord such as {"Control_L", "equal"} (X key names) in `window`: each key goes down
  // in order, then all come up in reverse order.
  void press(unsigned long window, const std::vector<std::string>& keys);
  // Moves the pointer to (x, y) of the window's content and clicks the first button there.
  void click(unsigned long window, int x, int y);

 private:
  void* display_ = nullptr;
};

}  // namespace orvik::engine_test
