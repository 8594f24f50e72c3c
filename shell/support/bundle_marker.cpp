#include "support/bundle_marker.hpp"

#include "support/bundle_type.hpp"

// Written as one literal so that the placeholder's 27 bytes lie together in the file; volatile,
// so that every read goes to the bytes the packaging step may have rewritten and the compiler
// never folds the placeholder's text into the code that reads it.
extern "C" [[gnu::used]] const volatile char orvik_bundle_marker[orvik::bundle_marker_size + 1] =
    "__ORVIK_BUNDLE_TYPE_VAR_UNK";

namespace orvik {

std::string running_bundle_marker() {
  std::string marker(bundle_marker_size, '\0');
  for (std::size_t i = 0; i < bundle_marker_size; ++i) marker[i] = orvik_bundle_marker[i];
  return marker;
}

std::optional<std::string_view> running_bundle_type() { return bundle_type_of_marker(running_bundle_marker()); }

}  // namespace orvik
