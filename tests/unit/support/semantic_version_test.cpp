/*
 * Tests SemanticVersion parsing, printing and ordering against third-party conformance cases and
 * against hand-written cases of the strict grammar. Each conformance test loads the same JSON file
 * and walks one section. It skips or reverses the cases described in the comment below, then pins
 * how many passed, so a change in the data or in what is skipped shows up as a count mismatch.
 * parsed_version records a failure but returns a default version, letting the rest of a test
 * continue.
 */
#include "support/semantic_version.hpp"

#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conformance_data.hpp"

// The conformance cases come from a JavaScript library whose default grammar is wider than
// SemVer 2.0.0: it accepts a leading "v" and surrounding white space, and its loose mode more.
// This parser is strict: "v1.2.3" is not a semantic version (the SemVer FAQ says so), so such
// inputs are expected to fail. Cases that exist only for loose mode, for JavaScript values that
// are not strings, or for the JavaScript safe-integer bound (2^53 - 1; this parser holds numbers up
// to 2^64 - 1) are skipped and counted.

namespace orvik {
namespace {

// An entry counts as loose only if it has options with loose set to true. A missing options or
// loose member means strict.
bool is_loose(const boost::json::value& entry) {
  const auto* options = entry.as_object().if_contains("options");
  if (options == nullptr) return false;
  const auto* loose = options->as_object().if_contains("loose");
  return loose != nullptr && loose->as_bool();
}

// Only the first character is checked: a lower-case "v" or a space. A trailing space is left to
// the parser.
bool has_leading_v_or_space(std::string_view text) {
  return !text.empty() && (text.front() == 'v' || text.front() == ' ');
}

SemanticVersion parsed_version(std::string_view text) {
  auto version = SemanticVersion::parse(text);
  EXPECT_TRUE(version.has_value()) << text << ": " << (version ? "" : version.error());
  return version ? *version : SemanticVersion{};
}

// JSON strings become text identifiers, and every other value is read as a numeric identifier.
std::vector<SemanticVersion::Identifier> expected_prerelease(const boost::json::array& identifiers) {
  std::vector<SemanticVersion::Identifier> result;
  for (const auto& identifier : identifiers) {
    if (identifier.is_string()) {
      result.emplace_back(std::string(identifier.as_string()));
    } else {
      result.emplace_back(identifier.to_number<std::uint64_t>());
    }
  }
  return result;
}

TEST(SemanticVersion, ParsesTheValidConformanceVersions) {
  const auto data = test::load_conformance_json("semver/node-semver-cases.json");
  int passed = 0;
  int rejected_by_design = 0;
  for (const auto& entry : data.at("valid").as_array()) {
    const std::string input(entry.at("input").as_string());
    // Valid in the data but not in strict SemVer, so the parse must fail, and these are counted
    // apart.
    if (has_leading_v_or_space(input)) {
      EXPECT_FALSE(SemanticVersion::parse(input).has_value()) << input;
      ++rejected_by_design;
      continue;
    }
    const auto version = parsed_version(input);
    EXPECT_EQ(version.major, entry.at("major").to_number<std::uint64_t>()) << input;
    EXPECT_EQ(version.minor, entry.at("minor").to_number<std::uint64_t>()) << input;
    EXPECT_EQ(version.patch, entry.at("patch").to_number<std::uint64_t>()) << input;
    EXPECT_EQ(version.prerelease, expected_prerelease(entry.at("prerelease").as_array())) << input;
    std::vector<std::string> build;
    for (const auto& identifier : entry.at("build").as_array()) build.emplace_back(identifier.as_string());
    EXPECT_EQ(version.build, build) << input;
    // Printing must reproduce the input exactly, proving the parse kept every part.
    EXPECT_EQ(version.to_string(), input);
    ++passed;
  }
  std::cout << "[ conformance ] semver valid: " << passed << " parsed, " << rejected_by_design
            << " with a leading \"v\" rejected by design\n";
  // Both counts pin the current data file.
  EXPECT_EQ(passed, 21);
  EXPECT_EQ(rejected_by_design, 1);
}

TEST(SemanticVersion, OrdersTheConformanceComparisons) {
  const auto data = test::load_conformance_json("semver/node-semver-cases.json");
  int passed = 0;
  int skipped_loose = 0;
  for (const auto& entry : data.at("comparisons_gt").as_array()) {
    if (is_loose(entry)) {
      ++skipped_loose;
      continue;
    }
    const auto greater = parsed_version(entry.at("greater").as_string());
    const auto lesser = parsed_version(entry.at("lesser").as_string());
    // Both operators are checked, so < and > agree, and a strictly greater version never compares
    // equal.
    EXPECT_TRUE(greater > lesser) << greater.to_string() << " > " << lesser.to_string();
    EXPECT_TRUE(lesser < greater) << lesser.to_string() << " < " << greater.to_string();
    EXPECT_FALSE(greater == lesser);
    ++passed;
  }
  std::cout << "[ conformance ] semver comparisons: " << passed << " passed, " << skipped_loose
            << " skipped (loose mode)\n";
  EXPECT_EQ(passed, 19);
}

TEST(SemanticVersion, IgnoresBuildMetadataForEquality) {
  const auto data = test::load_conformance_json("semver/node-semver-cases.json");
  int passed = 0;
  int skipped = 0;
  for (const auto& entry : data.at("equality").as_array()) {
    const std::string a(entry.at("a").as_string());
    const std::string b(entry.at("b").as_string());
    // The library trims white space and drops a leading "v" even without loose mode.
    if (is_loose(entry) || has_leading_v_or_space(a) || has_leading_v_or_space(b)) {
      ++skipped;
      continue;
    }
    const auto first = parsed_version(a);
    const auto second = parsed_version(b);
    EXPECT_TRUE(first == second) << a << " == " << b;
    // Each pair differs only in build metadata: equal as versions, yet printed differently.
    EXPECT_NE(first.to_string(), second.to_string());
    ++passed;
  }
  std::cout << "[ conformance ] semver equality: " << passed << " passed, " << skipped
            << " skipped (loose mode, leading \"v\" or white space)\n";
  EXPECT_EQ(passed, 2);
}

TEST(SemanticVersion, RejectsTheInvalidConformanceVersions) {
  const auto data = test::load_conformance_json("semver/node-semver-cases.json");
  int passed = 0;
  int skipped = 0;
  for (const auto& entry : data.at("invalid").as_array()) {
    std::string input;
    // An input is a text, a described run of repeated '1's rebuilt here, or a JavaScript object
    // that is skipped.
    if (const auto* text = entry.as_object().if_contains("input")) {
      input = text->as_string();
    } else if (entry.at("input_description").as_string().starts_with("'1' repeated")) {
      // 255 digits is far beyond the 20 digits of 2^64 - 1.
      input = std::string(255, '1') + ".0.0";  // overflows 64 bits here
    } else {
      ++skipped;  // a JavaScript object, not a text
      continue;
    }
    // These are rejected in the data only for passing 2^53 - 1, so here they must parse and are
    // not counted as rejected.
    if (entry.at("reason").as_string().starts_with("too big")) {
      // Above 2^53 - 1 but within 64 bits: a valid version for this parser.
      EXPECT_TRUE(SemanticVersion::parse(input).has_value()) << input;
      ++skipped;
      continue;
    }
    EXPECT_FALSE(SemanticVersion::parse(input).has_value()) << input;
    ++passed;
  }
  std::cout << "[ conformance ] semver invalid: " << passed << " rejected, " << skipped
            << " skipped (JavaScript objects, JavaScript integer bound)\n";
  EXPECT_EQ(passed, 4);
}

// The list includes: leading zeros in numeric fields, empty identifiers, "_" and "$", a second
// "+", signs, white space, "v" and "=", and 18446744073709551616 (2^64) both as major and as a
// numeric pre-release identifier.
TEST(SemanticVersion, RejectsWhatStrictSemVerForbids) {
  for (const std::string_view input : {
           "", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-01", "1.2.3-", "1.2.3+",
           "1.2.3-a..b", "1.2.3+a..b", "1.2.3-a_b", "1.2.3+b$", "1.2.3+a+b", "1.2.-3", "-1.2.3",
           "+1.2.3", "1.2.3 ", " 1.2.3", "=1.2.3", "v1.2.3", "1.2.x", "18446744073709551616.0.0",
           "1.2.3-18446744073709551616"}) {
    EXPECT_FALSE(SemanticVersion::parse(input).has_value()) << '"' << input << '"';
  }
}

TEST(SemanticVersion, AcceptsTheEdgesOfTheGrammar) {
  // 2^64 - 1 is accepted both as a version number and as a numeric pre-release identifier.
  const auto largest = parsed_version("18446744073709551615.0.0-18446744073709551615");
  EXPECT_EQ(largest.major, 18446744073709551615u);
  EXPECT_EQ(largest.prerelease, std::vector<SemanticVersion::Identifier>{18446744073709551615u});

  // Leading zeros are allowed in alphanumeric pre-release identifiers and in build metadata.
  const auto zeros = parsed_version("0.0.0-0a.00a+001.0");
  EXPECT_EQ(zeros.prerelease, (std::vector<SemanticVersion::Identifier>{"0a", "00a"}));
  EXPECT_EQ(zeros.build, (std::vector<std::string>{"001", "0"}));
  EXPECT_EQ(zeros.to_string(), "0.0.0-0a.00a+001.0");

  const auto package = parsed_version("1.0.0");
  EXPECT_EQ(package.major, 1u);
  EXPECT_EQ(package.minor, 0u);
  EXPECT_EQ(package.patch, 0u);
  EXPECT_TRUE(package.prerelease.empty());
  EXPECT_TRUE(package.build.empty());
}

TEST(SemanticVersion, FollowsThePrecedenceChainOfSemVer) {
  const std::vector<std::string_view> ascending = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
      "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.0", "2.0.0"};
  for (std::size_t lower = 0; lower < ascending.size(); ++lower) {
    for (std::size_t upper = 0; upper < ascending.size(); ++upper) {
      // Compares the ordering of each pair of versions with the ordering of their indices, so
      // every pair and each version with itself is checked. For example, "beta.2" precedes
      // "beta.11" numerically, "alpha.1" precedes "alpha.beta" because numeric precedes
      // alphanumeric, and every pre-release precedes "1.0.0".
      const auto order = parsed_version(ascending[lower]) <=> parsed_version(ascending[upper]);
      EXPECT_EQ(order, lower <=> upper) << ascending[lower] << " vs " << ascending[upper];
    }
  }
}

}  // namespace
}  // namespace orvik
