/*
 * Converts between the fixed-size marker text and bundle type names, and stamps a marker into an
 * executable's bytes. A marker is a shared prefix plus a three-letter tag, and both directions of
 * the lookup search the same five-entry table. `write_bundle_marker` finds the unpackaged
 * placeholder and overwrites it with a marker of the same length.
 */
#include "support/bundle_type.hpp"

#include <array>
#include <utility>

namespace orvik {
namespace {

// Kept apart from the three-letter tags, so that no complete marker other than the executable's
// own region appears in the program's bytes: the packaging step must find that region only.
constexpr std::string_view marker_prefix = "__ORVIK_BUNDLE_TYPE_VAR_";
// Guarantees that every tag is exactly three bytes, so every marker has the same length as the
// placeholder.
static_assert(marker_prefix.size() + 3 == bundle_marker_size);

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> tags{{
    {"DEB", "deb"},
    {"RPM", "rpm"},
    {"APP", "appimage"},
    {"MSI", "msi"},
    {"NSS", "nsis"},
}};

}  // namespace

std::optional<std::string_view> bundle_type_of_marker(std::string_view marker) {
  // Text of the wrong length or without the prefix is rejected before any tag is compared.
  if (marker.size() != bundle_marker_size || !marker.starts_with(marker_prefix)) return std::nullopt;
  const auto tag = marker.substr(marker_prefix.size());
  for (const auto& [known, type] : tags) {
    if (tag == known) return type;
  }
  return std::nullopt;
}

std::optional<std::string> marker_of_bundle_type(std::string_view bundle_type) {
  for (const auto& [tag, type] : tags) {
    if (type == bundle_type) return std::string(marker_prefix) + std::string(tag);
  }
  return std::nullopt;
}

std::string unpackaged_bundle_marker() { return std::string(marker_prefix) + "UNK"; }

Status write_bundle_marker(std::string& executable, std::string_view bundle_type) {
  const auto marker = marker_of_bundle_type(bundle_type);
  if (!marker) return Failure{"no marker for bundle type " + std::string(bundle_type)};
  const std::string placeholder = unpackaged_bundle_marker();
  const auto at = executable.find(placeholder);
  if (at == std::string::npos) return Failure{"the executable carries no unpackaged bundle marker"};
  // Searches again from one byte past the first match. A second placeholder anywhere fails the
  // write before anything is changed.
  if (executable.find(placeholder, at + 1) != std::string::npos) {
    return Failure{"the executable carries the bundle marker more than once"};
  }
  // The marker and the placeholder are the same length, so the executable's size and every other
  // byte's offset stay as they were.
  executable.replace(at, marker->size(), *marker);
  return {};
}

}  // namespace orvik
