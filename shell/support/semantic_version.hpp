#pragma once
// Semantic Versioning 2.0.0 versions: MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD].
// The grammar is strict: no leading "v", no surrounding white space, no leading zeros in numbers.
// Every number, numeric pre-release identifiers included, must fit in 64 bits; a larger one is
// refused rather than compared as text.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/result.hpp"

namespace orvik {

struct SemanticVersion {
  // A pre-release identifier is numeric or alphanumeric; numeric ones order numerically and
  // before alphanumeric ones.
  using Identifier = std::variant<std::uint64_t, std::string>;

  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<Identifier> prerelease;
  std::vector<std::string> build;

  static Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;

  // Precedence: build metadata plays no part.
  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

}  // namespace orvik
