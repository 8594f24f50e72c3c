// Label globs: a table of the rules, and glibc's fnmatch cases that share them.

#include "bridge/label_glob.hpp"

#include <iostream>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "unit/support/conformance_data.hpp"

namespace orvik::bridge {
namespace {

struct GlobCase {
  const char* pattern;
  const char* label;
  bool matches;
};

TEST(LabelGlob, MatchesWholeLabelsByTheGlobRules) {
  const GlobCase cases[] = {
      // Literal text is compared whole and case-sensitively.
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"", "", true},
      {"", "a", false},
      // "?" is exactly one character, "*" any run (none included).
      {"win-?", "win-1", true},
      {"win-?", "win-", false},
      {"win-?", "win-12", false},
      {"*", "", true},
      {"win-*", "win-", true},
      {"win-*", "win-a/b", true},
      {"*-main", "a-b-main", true},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "axxbyy", false},
      {"**x", "abx", true},
      // Sets, ranges and negated sets take one character; "]" first belongs to the set.
      {"tab[0-9]", "tab7", true},
      {"tab[0-9]", "tabx", false},
      {"tab[!0-9]", "tabx", true},
      {"tab[!0-9]", "tab7", false},
      {"[]x]", "]", true},
      {"[!]x]", "]", false},
      {"[a-]", "-", true},
      {"[z-a]", "m", false},
      {"[ab", "[ab", true},  // no closing "]": a literal "["
      {"[^a]", "^", true},   // only "!" negates
      {"[^a]", "b", false},
      // No escape character: a backslash is a character, and "/" and "\" are the same one.
      {"a\\*", "a\\*", true},
      {"a\\*", "a/*", true},
      {"a\\*", "a\\b", true},  // the star after it is still a wildcard
      {"a\\?", "a?", false},
      {"docs/*", "docs\\readme", true},
      {"docs\\*", "docs/readme", true},
      {"[/]", "\\", true},
      {"[!\\]", "/", false},
      {"x?y", "x/y", true},
      // Characters are Unicode scalar values, not bytes.
      {"caf?", "caf\xC3\xA9", true},
      {"?", "\xF0\x9F\x9A\xB2", true},
      {"??", "\xF0\x9F\x9A\xB2", false},
      {"[\xC3\xA0-\xC3\xBF]", "\xC3\xA9", true},
      {"\xC3\xA9", "\xC3\x89", false},
  };
  for (const GlobCase& c : cases) {
    EXPECT_EQ(LabelGlob(c.pattern).matches(c.label), c.matches)
        << "pattern \"" << c.pattern << "\", label \"" << c.label << "\"";
    EXPECT_EQ(label_glob_matches(c.pattern, c.label), c.matches) << c.pattern;
  }
}

// Many stars over a long label that cannot match: the matcher returns to the last star only, so
// this stays quadratic at worst instead of exponential.
TEST(LabelGlob, ManyStarsDoNotBacktrackExponentially) {
  const std::string label(5000, 'a');
  EXPECT_FALSE(LabelGlob("*a*a*a*a*a*a*a*a*a*a*a*b").matches(label));
  EXPECT_TRUE(LabelGlob("*a*a*a*a*a*a*a*a*a*a*a*").matches(label));
}

// glibc's fnmatch cases without flags and without a backslash in the pattern: there fnmatch's
// rules and the label glob's agree.
TEST(LabelGlob, AgreesWithGlibcFnmatchCases) {
  const boost::json::value data = test::load_conformance_json("glob/glibc-fnmatch-C-simple.json");
  ASSERT_TRUE(data.is_object());
  int passed = 0;
  int failed = 0;
  for (const auto& item : data.at("cases").as_array()) {
    const auto& entry = item.as_object();
    const std::string pattern(entry.at("pattern").as_string());
    const auto* flags = entry.if_contains("flags");
    const bool has_flags = flags != nullptr && !flags->is_null() &&
                           !(flags->is_string() && flags->as_string().empty()) &&
                           !(flags->is_array() && flags->as_array().empty());
    if (has_flags || pattern.find('\\') != std::string::npos) continue;
    const std::string label(entry.at("string").as_string());
    const bool expected = entry.at("match").as_bool();
    if (LabelGlob(pattern).matches(label) == expected) {
      ++passed;
    } else {
      ++failed;
      ADD_FAILURE() << "pattern \"" << pattern << "\", string \"" << label << "\"";
    }
  }
  std::cout << "glibc fnmatch data: " << passed << " of " << (passed + failed)
            << " cases without flags or backslashes pass\n";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(passed + failed, 92);
}

}  // namespace
}  // namespace orvik::bridge
