#pragma once
// The running executable's own bundle-type marker region (see bundle_type.hpp). Every client
// executable links the region, whether or not anything reads it yet, so that the packaging step
// always finds it.

#include <optional>
#include <string>
#include <string_view>

namespace orvik {

// The 27 bytes of the region as the executable carries them.
std::string running_bundle_marker();

// "deb" in a Debian package's executable (and so on); nothing in an unpackaged build.
std::optional<std::string_view> running_bundle_type();

}  // namespace orvik

// The region's symbol, named for the linker (client executables ask for it by name).
extern "C" const volatile char orvik_bundle_marker[];
