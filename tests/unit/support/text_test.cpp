/*
 * Checks the text helpers against tables of inputs and expected outputs. Lossy UTF-8 conversion
 * must turn each maximal invalid subpart into one replacement sequence. Percent decoding must
 * leave malformed escapes as they stand. The other two helpers are a visible-ASCII-or-tab check
 * and ASCII-only lowercasing. Each table is walked in a loop that prints the input of any failing
 * row.
 */
#include "support/text.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// The three-byte sequence that both lossy conversions emit in place of each invalid subpart.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Appends count copies of kReplacement, so replacements(3) is nine bytes long. A count of zero or
// less gives an empty string.
std::string replacements(int count) {
  std::string text;
  for (int index = 0; index < count; ++index) text += kReplacement;
  return text;
}

// One table row. input is a view because the literals outlive the test. expected is an owning
// string so that rows can be built by concatenating replacements().
struct Conversion {
  std::string_view input;
  std::string expected;
};

TEST(Text, Utf8LossyReplacesEachMaximalInvalidSubpart) {
  using namespace std::literals;
  // The sv and s suffixes keep the NUL byte inside the second row. A plain literal would end at
  // that byte on both sides.
  const Conversion cases[] = {
      {"plain ascii", "plain ascii"},
      {"nul\0inside"sv, "nul\0inside"s},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
      // The Unicode Standard's example: three subparts in "F1 80 80", "E1 80", "C2", lone trails.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + replacements(3) + "b" + replacements(1) + "c" + replacements(2) + "d"},
      {"\xC0\xAF", replacements(2)},                 // overlong "/"
      {"\xE0\x80\xAF", replacements(3)},             // overlong, E0 needs A0..BF next
      {"\xED\xA0\x80", replacements(3)},             // a surrogate
      {"\xF4\x90\x80\x80", replacements(4)},         // above U+10FFFF
      {"\xF5\x80", replacements(2)},                 // never a lead byte
      {"\xFF", replacements(1)},
      {"ab\xE2\x82", "ab" + replacements(1)},        // truncated at the end: one replacement
      {"\xF0\x9F\x98", replacements(1)},
      {"\xE2\x82" "A", replacements(1) + "A"},       // the breaking byte starts afresh
      {"\xC3\xC3\xA9", replacements(1) + "\xC3\xA9"},
  };
  // PrintToString shows non-printable input bytes as escapes in the failure message.
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(utf8_lossy(input), expected) << testing::PrintToString(std::string(input));
  }
}

TEST(Text, PercentDecodeLossyDecodesValidEscapesOnly) {
  // The rows show that hex digits may be either case and that each escape is decoded once. A
  // percent sign without two hex digits after it stays literal, and plus stays plus. Decoded bytes
  // then pass through the lossy UTF-8 step, so a bad or truncated sequence becomes one
  // replacement.
  const Conversion cases[] = {
      {"plugin%3Awindow%7Ctitle", "plugin:window|title"},
      {"plugin%3awindow%7ctitle", "plugin:window|title"},
      {"%41%42C", "ABC"},
      {"%2541", "%41"},  // decoded once, not twice
      {"100%", "100%"},
      {"%4", "%4"},
      {"%", "%"},
      {"%zz%4g%g4", "%zz%4g%g4"},
      {"a+b c", "a+b c"},
      {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"%FF", std::string(kReplacement)},
      {"%E2%82", std::string(kReplacement)},
      {"%E2%82%ACx", "\xE2\x82\xAC" "x"},
      {"\xC3%A9", "\xC3\xA9"},  // raw and escaped bytes form one sequence
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percent_decode_lossy(input), expected) << input;
  }
}

TEST(Text, VisibleAsciiOrTab) {
  EXPECT_TRUE(is_visible_ascii_or_tab(""));
  EXPECT_TRUE(is_visible_ascii_or_tab("application/json; charset=utf-8\t ~!"));
  using namespace std::literals;
  // Line breaks, NUL, DEL, other control bytes and any byte above 0x7F must be rejected. An empty
  // string passes.
  for (const auto bad : {"a\nb"sv, "a\rb"sv, "a\0b"sv, "\x7F"sv, "\x1F"sv, "caf\xC3\xA9"sv}) {
    EXPECT_FALSE(is_visible_ascii_or_tab(bad)) << testing::PrintToString(std::string(bad));
  }
}

TEST(Text, AsciiLowercaseTouchesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lowercase("Content-TYPE: X/Y-Z@[`{"), "content-type: x/y-z@[`{");
  // Multi-byte sequences pass through unchanged, while the ASCII T between them is lowered.
  EXPECT_EQ(ascii_lowercase("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
}

}  // namespace
}  // namespace orvik
