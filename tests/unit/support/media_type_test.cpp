/*
 * Checks the media type parser against third-party conformance data and against hand-written cases
 * for parameters, rejection, equality and the essence test. Conformance inputs are turned into
 * header bytes by isomorphic_encode, parsed, serialized and compared with the expected
 * serialization. Mismatches are collected in a tally rather than stopping at the first, and inputs
 * with no byte form are counted as skipped. The hand-written tests go through parsed, which
 * records a failure but still returns a default value so later expectations run.
 */
#include "support/media_type.hpp"

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "conformance_data.hpp"

namespace orvik {
namespace {

// The data's inputs are strings of code points. As header bytes, U+0000..U+00FF are one byte
// each (isomorphic encoding); a string with a higher code point has no byte form.
std::optional<std::string> isomorphic_encode(std::string_view utf8) {
  std::string bytes;
  for (std::size_t index = 0; index < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[index]);
    // ASCII bytes pass through unchanged.
    if (lead < 0x80) {
      bytes += static_cast<char>(lead);
      ++index;
    } else if ((lead == 0xC2 || lead == 0xC3) && index + 1 < utf8.size()) {
      const auto trail = static_cast<std::uint8_t>(utf8[index + 1]);
      // Rebuilds the code point from the two bytes. For "é" (C3 A9): (0x03 << 6) | 0x29 = 0xE9.
      bytes += static_cast<char>(((lead & 0x1F) << 6) | (trail & 0x3F));
      index += 2;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

struct ConformanceTally {
  int passed = 0;
  int skipped = 0;
  std::vector<std::string> failures;
};

ConformanceTally check_parse_and_serialize(const std::string& file) {
  ConformanceTally tally;
  const auto data = test::load_conformance_json(file);
  for (const auto& entry : data.as_array()) {
    // Non-object entries are skipped without counting toward any total.
    if (!entry.is_object()) continue;  // a comment line
    const auto input = isomorphic_encode(entry.at("input").as_string());
    if (!input) {
      ++tally.skipped;
      continue;
    }
    const auto& output = entry.at("output");
    const auto parsed = MediaType::parse(*input);
    // "(failure)" marks a parse failure, so a rejected input matches a null expected output
    // through the same string comparison.
    std::string got = parsed ? parsed->serialize() : std::string("(failure)");
    std::string expected = output.is_null() ? std::string("(failure)") : *isomorphic_encode(output.as_string());
    if (got == expected) {
      ++tally.passed;
    } else {
      tally.failures.push_back(testing::PrintToString(*input) + " gave " + testing::PrintToString(got) +
                               ", expected " + testing::PrintToString(expected));
    }
  }
  return tally;
}

TEST(MediaType, ParsesAndSerializesTheConformanceCases) {
  for (const std::string file : {"wpt-mimesniff/mime-types.json", "wpt-mimesniff/generated-mime-types.json"}) {
    const auto tally = check_parse_and_serialize(file);
    std::cout << "[ conformance ] " << file << ": " << tally.passed << " passed, " << tally.failures.size()
              << " failed, " << tally.skipped << " skipped (code points above U+00FF)\n";
    // The streamed message, including front(), is evaluated only when the expectation fails, so it
    // never reads an empty failure list.
    EXPECT_TRUE(tally.failures.empty()) << file << ", first failure: " << tally.failures.front();
    // Guards against a file whose entries were all skipped or absent, which would otherwise pass
    // with no failures.
    EXPECT_GT(tally.passed, 0) << file;
  }
}

// On a parse failure this records it and returns a default MediaType, so the caller's later checks
// still run.
MediaType parsed(std::string_view text) {
  auto media_type = MediaType::parse(text);
  EXPECT_TRUE(media_type.has_value()) << text;
  return media_type ? *media_type : MediaType{};
}

// Type, subtype and parameter names are lowercased, and parameter lookup ignores case ("CHARSET").
// Quoted values are unescaped, so x holds a"b\. Serializing drops the spaces, leaves UTF-8
// unquoted and quotes x again with its escapes restored.
TEST(MediaType, KeepsParameterValuesAndLowercasesNames) {
  const auto media_type = parsed(" Text/HTML ; Charset=\"UTF-8\" ; x=\"a\\\"b\\\\\"; y=z ");
  EXPECT_EQ(media_type.type, "text");
  EXPECT_EQ(media_type.subtype, "html");
  EXPECT_EQ(media_type.essence(), "text/html");
  ASSERT_NE(media_type.parameter("CHARSET"), nullptr);
  EXPECT_EQ(*media_type.parameter("CHARSET"), "UTF-8");
  ASSERT_NE(media_type.parameter("x"), nullptr);
  EXPECT_EQ(*media_type.parameter("x"), "a\"b\\");
  EXPECT_EQ(media_type.parameter("missing"), nullptr);
  EXPECT_EQ(media_type.serialize(), "text/html;charset=UTF-8;x=\"a\\\"b\\\\\";y=z");
}

// Among the rejections: white space around or inside a name, a parenthesis, a missing half, and a
// non-ASCII byte after the subtype.
TEST(MediaType, RejectsTextsWithoutATokenTypeAndSubtype) {
  for (const std::string_view bad : {"", " ", "json", "application", "application/", "/json", "application /json",
                                     "appli(cation/json", "application/js on", "text/html\xC3\xA9", ";/x"}) {
    EXPECT_FALSE(MediaType::parse(bad).has_value()) << testing::PrintToString(std::string(bad));
  }
}

// A trailing ";" without a parameter equals no parameters. Parameter order and name case are
// ignored, but value case is not (x vs X).
TEST(MediaType, EqualityIgnoresLetterCaseButNotParameters) {
  const auto json = parsed("application/json");
  EXPECT_EQ(parsed("APPLICATION/Json"), json);
  EXPECT_EQ(parsed("application/json ;"), json);
  EXPECT_NE(parsed("application/json; charset=utf-8"), json);
  EXPECT_NE(json, parsed("application/json; charset=utf-8"));
  EXPECT_NE(parsed("application/octet-stream"), json);
  EXPECT_NE(parsed("text/json"), json);
  EXPECT_EQ(parsed("text/plain; a=1; B=2"), parsed("TEXT/plain;b=2;A=1"));
  EXPECT_NE(parsed("text/plain; a=1"), parsed("text/plain; a=2"));
  EXPECT_NE(parsed("text/plain; a=x"), parsed("text/plain; a=X"));
  EXPECT_NE(parsed("text/plain; a=1"), parsed("text/plain; b=1"));
  // Built by hand, not parsed: the comparison itself ignores the letter case of the essence.
  EXPECT_EQ((MediaType{"Application", "JSON", {}}), json);
}

// Only the essence is compared, ignoring case and parameters. A prefix ("application") or a longer
// subtype does not match.
TEST(MediaType, EssenceTestIgnoresCaseAndParameters) {
  const auto media_type = parsed("Application/JSON; charset=utf-8");
  EXPECT_TRUE(has_essence(media_type, "application/json"));
  EXPECT_TRUE(has_essence(media_type, "APPLICATION/json"));
  EXPECT_FALSE(has_essence(media_type, "application/jsonx"));
  EXPECT_FALSE(has_essence(media_type, "application"));
  EXPECT_FALSE(has_essence(media_type, "text/json"));
}

}  // namespace
}  // namespace orvik
