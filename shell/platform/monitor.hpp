#pragma once
// The screens attached to the system, as the backend reports them.

#include <string>

#include "web/geometry.hpp"

namespace orvik::platform {

struct Monitor {
  std::string name;
  web::Rect bounds;     // in the virtual desktop
  web::Rect work_area;  // the bounds less panels and docks
  double scale_factor = 1;
  bool primary = false;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

}  // namespace orvik::platform
