// The event-name rule: letters and digits of any script and "-", "/", ":", "_".

#include <gtest/gtest.h>

#include <string>

#include <boost/json/parse.hpp>

#include "bridge/command_arguments.hpp"
#include "bridge/event_name.hpp"

namespace orvik::bridge {
namespace {

TEST(EventName, LettersAndDigitsOfAnyScriptAndFourMarks) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"orvik://resize", true},
      {"user-saved_2/x:y", true},
      {"привет", true},             // Cyrillic letters
      {"日本語のイベント", true},  // CJK and kana
      {"مرحبا_٣", true},            // Arabic letters, an Arabic-Indic digit
      {"Ωμέγα-ⅷ", true},            // Greek, a letter number
      {"이벤트", true},              // Hangul syllables, listed as one block in the character database
      {"㐀䶿", true},                // both ends of a block of ideographs
      {"ภาษา๒", true},              // Thai letters and a Thai digit
      {"१२३", true},                 // Devanagari digits
      {"１２x", true},               // fullwidth digits
      {"x²½", true},                 // other numbers: a superscript, a fraction
      {"ªº", true},                  // Latin-1 letters outside ASCII
      {"𝟎𝐀", true},                  // mathematical digit and letter beyond the first plane
      {"नमस्ते", false},             // Devanagari vowel signs and virama are marks, not letters
      {"e\xcc\x81", false},          // a combining accent
      {"a×b", false},                // a mathematical sign
      {"䷀", false},                  // the hexagram right after the ideograph block
      {"file.saved", false},        // the full stop
      {"a b", false},
      {"a'b", false},
      {"a\\b", false},
      {"a\"b", false},
      {"a\nb", false},
      {"a😀", false},  // a symbol, not a letter
      {std::string("a\0b", 3), false},
      {"\xff\xfe", false},  // not UTF-8
      {"caf\xc3", false},   // cut in the middle of a character
      {"\xc1\x81", false},     // an overlong "A"
      {"\xe0\x81\x81", false},  // an overlong "A" in three bytes
      {"\xed\xa0\x80", false},  // a surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xe3\x90", false},     // an ideograph cut short
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(is_valid_event_name(test_case.name), test_case.valid);
    EXPECT_EQ(EventName::parse(test_case.name).has_value(), test_case.valid);
  }
}

TEST(EventName, ArgumentFailureTexts) {
  const CallBody body = boost::json::parse(R"({"event": "file.saved", "number": 5, "ok": "заказ:1"})");
  const CommandArguments args("listen", body);

  auto full_stop = args.required("event", decode_event_name);
  ASSERT_FALSE(full_stop);
  EXPECT_EQ(full_stop.error(),
            "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, "
            "`-`, `/`, `:` and `_`.");

  auto number = args.required("number", decode_event_name);
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error(), "invalid args `number` for command `listen`: invalid type: integer `5`, expected a string");

  auto ok = args.required("ok", decode_event_name);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->text(), "заказ:1");
}

}  // namespace
}  // namespace orvik::bridge
