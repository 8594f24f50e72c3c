/*
 * Builds the default screen list: one 1920×1080 primary monitor at scale 1.
 */
#include "platform/headless/headless_screen.hpp"

namespace orvik::platform {

std::vector<Monitor> default_headless_monitors() {
  const web::Rect full{{0, 0}, {1920, 1080}};
  return {Monitor{"headless-0", full, full, 1.0, true}};
}

}  // namespace orvik::platform
