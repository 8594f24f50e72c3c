/*
 * Parses, prints and orders semantic versions. parse takes off the build metadata at the first
 * "+", then the pre-release at the first "-" of what remains, and reads MAJOR.MINOR.PATCH from the
 * rest, so a hyphen inside build metadata never starts a pre-release. Each failed check returns a
 * text naming the part at fault, passed out through ORVIK_TRY. to_string writes the fields back in
 * the same shape. operator<=> ranks versions by the three numbers and then by the pre-release
 * identifiers, and ignores build metadata.
 */
#include "support/semantic_version.hpp"

#include <algorithm>
#include <charconv>

#include "support/try.hpp"

namespace orvik {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_character(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// A numeric part: digits only, no leading zero unless it is "0", and it must fit in 64 bits.
Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  // An empty part is caught here: in "1..3" the minor version is the empty text between the dots
  // and fails as "not a number".
  if (text.empty() || !all_digits(text)) {
    return Failure{std::string(what) + " is not a number"};
  }
  if (text.size() > 1 && text.front() == '0') {
    return Failure{std::string(what) + " has a leading zero"};
  }
  std::uint64_t value = 0;
  // The digit check has already passed, so from_chars can only fail by overflow:
  // "18446744073709551616" has only digits and no leading zero, but it is refused as too large.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return Failure{std::string(what) + " is too large"};
  }
  return value;
}

// Splits a dot-separated list; every identifier must be non-empty and made of [0-9A-Za-z-].
Result<std::vector<std::string_view>> split_identifiers(std::string_view text, std::string_view what) {
  std::vector<std::string_view> identifiers;
  while (true) {
    // With no dot left, substr(0, npos) takes the whole remaining text as the last identifier.
    const auto dot = text.find('.');
    const auto identifier = text.substr(0, dot);
    // A leading, trailing or doubled dot gives an empty piece, so "alpha..1" fails at its second
    // piece. The views point into the caller's text and live only as long as it does.
    if (identifier.empty()) return Failure{std::string(what) + " has an empty identifier"};
    if (!std::all_of(identifier.begin(), identifier.end(), is_identifier_character)) {
      return Failure{std::string(what) + " has a character other than [0-9A-Za-z-]"};
    }
    identifiers.push_back(identifier);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return identifiers;
}

std::strong_ordering compare_identifiers(const SemanticVersion::Identifier& a,
                                         const SemanticVersion::Identifier& b) {
  const auto* a_number = std::get_if<std::uint64_t>(&a);
  const auto* b_number = std::get_if<std::uint64_t>(&b);
  if (a_number && b_number) return *a_number <=> *b_number;
  if (a_number) return std::strong_ordering::less;  // numeric identifiers come first
  if (b_number) return std::strong_ordering::greater;
  // Alphanumeric identifiers compare by ASCII value, byte by byte.
  return std::get<std::string>(a).compare(std::get<std::string>(b)) <=> 0;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion version;

  // Build metadata is split off first because its identifiers may contain "-", which would
  // otherwise be taken as the start of a pre-release.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = ORVIK_TRY(split_identifiers(text.substr(plus + 1), "build metadata"));
    for (const auto identifier : build) version.build.emplace_back(identifier);
    text = text.substr(0, plus);
  }

  const auto hyphen = text.find('-');
  if (hyphen != std::string_view::npos) {
    auto prerelease = ORVIK_TRY(split_identifiers(text.substr(hyphen + 1), "pre-release"));
    for (const auto identifier : prerelease) {
      // An identifier made only of digits has to be a valid number, so "01" fails with a leading
      // zero. Any identifier with a letter or a hyphen stays a string.
      if (all_digits(identifier)) {
        auto number = ORVIK_TRY(parse_number(identifier, "numeric pre-release identifier"));
        version.prerelease.emplace_back(number);
      } else {
        version.prerelease.emplace_back(std::string(identifier));
      }
    }
    text = text.substr(0, hyphen);
  }

  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  constexpr std::string_view kPartNames[] = {"major version", "minor version", "patch version"};
  for (std::size_t index = 0; index < 3; ++index) {
    const auto dot = text.find('.');
    if ((index < 2) == (dot == std::string_view::npos)) {
      return Failure{"a version is MAJOR.MINOR.PATCH"};
    }
    auto number = ORVIK_TRY(parse_number(text.substr(0, dot), kPartNames[index]));
    *parts[index] = number;
    text = index < 2 ? text.substr(dot + 1) : std::string_view{};
  }
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  for (std::size_t index = 0; index < prerelease.size(); ++index) {
    // The first pre-release identifier follows "-" and later ones follow ".". With "+" for build
    // metadata, {1,2,3,[alpha,1],[build5]} prints as "1.2.3-alpha.1+build5".
    text += index == 0 ? '-' : '.';
    if (const auto* number = std::get_if<std::uint64_t>(&prerelease[index])) {
      text += std::to_string(*number);
    } else {
      text += std::get<std::string>(prerelease[index]);
    }
  }
  for (std::size_t index = 0; index < build.size(); ++index) {
    text += index == 0 ? '+' : '.';
    text += build[index];
  }
  return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (const auto order = a.major <=> b.major; order != 0) return order;
  if (const auto order = a.minor <=> b.minor; order != 0) return order;
  if (const auto order = a.patch <=> b.patch; order != 0) return order;
  // A version without a pre-release part ranks above any pre-release of it.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    // false ranks below true, so an empty pre-release wins: 1.0.0 is above 1.0.0-rc.1. When both
    // are empty the versions are equal, so 1.0.0+a == 1.0.0+b.
    return a.prerelease.empty() <=> b.prerelease.empty();
  }
  const auto shared = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t index = 0; index < shared; ++index) {
    if (const auto order = compare_identifiers(a.prerelease[index], b.prerelease[index]); order != 0) {
      return order;
    }
  }
  // When every shared identifier is equal, the longer list ranks higher: 1.0.0-alpha is below
  // 1.0.0-alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace orvik
