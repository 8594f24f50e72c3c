#pragma once
// The bundle-type marker: a 27-byte text region in the executable that says which installer
// shipped it. A build carries the placeholder; the packaging step writes the marker of its
// package type over it, in place, in the packaged copy.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace orvik {

inline constexpr std::size_t bundle_marker_size = 27;

// The answer for a marker: "deb", "rpm", "appimage", "msi" or "nsis"; nothing for any other
// text, the placeholder of an unpackaged build included.
std::optional<std::string_view> bundle_type_of_marker(std::string_view marker);

// The marker that answers `bundle_type`, or nothing for a type without one.
std::optional<std::string> marker_of_bundle_type(std::string_view bundle_type);

// The text an unpackaged build carries; the packaging step looks for exactly this.
std::string unpackaged_bundle_marker();

// Writes the marker of `bundle_type` over the placeholder in an executable's bytes, in place.
// Fails, changing nothing, when the type has no marker or the placeholder is not there exactly
// once (a second copy would leave the reader's answer to chance).
Status write_bundle_marker(std::string& executable, std::string_view bundle_type);

}  // namespace orvik
