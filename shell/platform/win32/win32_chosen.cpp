// Built into the program when ORVIK_BACKEND is `win32`.

#include "platform/win32/win32_backend.hpp"

namespace orvik::platform {

std::unique_ptr<Platform> make_chosen_backend(const BackendSettings& settings) {
  return make_win32_backend(settings);
}

}  // namespace orvik::platform
