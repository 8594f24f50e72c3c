/*
 * Resolves a window label to its id by a linear scan of the host registry; the first match wins.
 */
#include "services/window/ui_hop.hpp"

namespace orvik::services::window {

std::optional<web::WindowId> find_window(const host::HostRegistry& host, std::string_view label) {
  for (const auto& window : host.windows()) {
    if (window.label == label) return window.id;
  }
  return std::nullopt;
}

}  // namespace orvik::services::window
