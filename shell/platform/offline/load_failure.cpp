/*
 * Sorts load failures into the unreachable kinds and tells web addresses apart from others, the
 * two tests an offline page depends on.
 */
#include "platform/offline/load_failure.hpp"

#include "support/text.hpp"

namespace orvik::platform {

bool is_unreachable(LoadFailureKind kind) {
  switch (kind) {
    case LoadFailureKind::name_resolution:
    case LoadFailureKind::connection_refused:
    case LoadFailureKind::connection_reset:
    case LoadFailureKind::timed_out:
    case LoadFailureKind::network_unreachable:
    case LoadFailureKind::tls:
    case LoadFailureKind::transport:
      return true;
    case LoadFailureKind::cancelled:
    case LoadFailureKind::policy:
    case LoadFailureKind::other:
      return false;
  }
  // Reached only for a value outside the listed enumerators.
  return false;
}

bool is_web_address(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = ascii_lowercase(url.substr(0, colon));
  return (scheme == "http" || scheme == "https") && url.substr(colon + 1).starts_with("//");
}

}  // namespace orvik::platform
