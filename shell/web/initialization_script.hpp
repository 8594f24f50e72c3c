#pragma once
// A script the engine runs at document start, before the page's own.

#include <string>

namespace orvik::web {

struct InitializationScript {
  std::string source;
  bool main_frame_only = true;
};

}  // namespace orvik::web
