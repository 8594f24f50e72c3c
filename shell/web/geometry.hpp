#pragma once
// Sizes and positions in logical pixels (device pixels divided by the scale factor).

namespace orvik::web {

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Position {
  double x = 0;
  double y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Rect {
  Position position;
  Size size;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace orvik::web
