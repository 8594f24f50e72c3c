/*
 * Returns the embedded, build-time-joined page API bundle text.
 */
#include "content/global_api.hpp"

namespace orvik::content {

std::string_view global_api_script() {
  return global_api_source;
}

}  // namespace orvik::content
