// Built into the program when ORVIK_BACKEND is `headless`: a window-less build whose event loop
// ends once nothing has happened for a while.

#include "platform/headless/headless_backend.hpp"

namespace orvik::platform {

std::unique_ptr<Platform> make_chosen_backend(const BackendSettings&) {
  return std::make_unique<HeadlessPlatform>();
}

}  // namespace orvik::platform
