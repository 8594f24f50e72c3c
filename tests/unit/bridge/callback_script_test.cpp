/*
 * Tests turning a reply's JSON text into the script that hands it to the page's callback.
 * callback_delivery checks that the text is one JSON value and trims the white space around it;
 * web::callback_script then writes runCallback(id, value). Objects and arrays longer than
 * callback_wrap_threshold are wrapped in JSON.parse with a single-quoted, escaped literal, unless
 * the wrapped form would reach callback_wrap_limit. plain_callback_script skips all checks.
 */
#include "bridge/callback_script.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvik::bridge {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// What a backend that hands documents only scripts runs for a reply: the checked value, as the
// callback script.
Result<std::string> callback_script(CallbackId id, std::string_view json_text) {
  // Validation comes first, and its error is passed on unchanged, so the tests see the parser's
  // own message.
  auto delivery = callback_delivery(id, json_text);
  if (!delivery) return Failure{std::move(delivery).error()};
  return web::callback_script(delivery->callback, delivery->json);
}

// A JSON array of exactly `length` bytes: ["xxx…"].
std::string array_of_length(std::size_t length, char filler = 'x') {
  // Four bytes go to the brackets and quotes, so length must be at least 4.
  return "[\"" + std::string(length - 4, filler) + "\"]";
}

TEST(CallbackScript, FillsTheTemplateWithTheIdAndTheTrimmedValue) {
  struct Case {
    CallbackId id;
    std::string json;
    std::string script;
  };
  // Leading and trailing white space, line breaks included, is dropped before the value is
  // inserted.
  const std::vector<Case> cases = {
      {7, "5", "window.__ORVIK_INTERNALS__.runCallback(7, 5)"},
      {4294967295, R"("text")", R"(window.__ORVIK_INTERNALS__.runCallback(4294967295, "text"))"},
      {0, " \n\t{\"a\":[1,2]}\r\n ", R"(window.__ORVIK_INTERNALS__.runCallback(0, {"a":[1,2]}))"},
      {1, "null", "window.__ORVIK_INTERNALS__.runCallback(1, null)"},
  };
  for (const auto& test : cases) {
    auto script = callback_script(test.id, test.json);
    ASSERT_TRUE(script) << test.json << ": " << script.error();
    EXPECT_EQ(*script, test.script);
    // The same value as data: the id and the text the script holds.
    auto value = callback_delivery(test.id, test.json);
    ASSERT_TRUE(value) << test.json;
    EXPECT_EQ(value->callback, test.id);
    EXPECT_EQ(web::callback_script(value->callback, value->json), test.script);
  }
}

TEST(CallbackScript, RejectsATextThatIsNotOneJsonValue) {
  // Besides syntax errors, these include two values in a row, undefined, invalid UTF-8, an
  // embedded NUL and nesting 5000 levels deep.
  const std::vector<std::string> texts = {"", "   ", "{", "[1,]", "1 2", "nul", "'a'", "undefined", "{} []", "\"\xff\"",
                                 std::string("[0,\0]", 5), std::string(5000, '[') + std::string(5000, ']')};
  for (const auto& text : texts) {
    auto script = callback_script(1, text);
    EXPECT_FALSE(script) << text.substr(0, 20);
    EXPECT_FALSE(callback_delivery(1, text)) << text.substr(0, 20);
  }
  auto script = callback_script(1, "[1,]");
  ASSERT_FALSE(script);
  // Column 4 is the closing bracket after the trailing comma.
  EXPECT_EQ(script.error(), "syntax error at line 1 column 4");
}

TEST(CallbackScript, AllowsDeeperNestingThanInputSoRepliesCanWrapInputValues) {
  // 1000 levels pass though 5000 fail above, so the depth limit lies between them.
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_TRUE(callback_script(1, deep));
}

TEST(CallbackScript, WrapsObjectsAndArraysLongerThanTheThreshold) {
  // A value exactly at the threshold stays plain; one byte more is wrapped.
  const std::string at_threshold = array_of_length(callback_wrap_threshold);
  auto script = callback_script(9, at_threshold);
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(*script, "window.__ORVIK_INTERNALS__.runCallback(9, " + at_threshold + ")");

  const std::string above = array_of_length(callback_wrap_threshold + 1);
  script = callback_script(9, above);
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(*script, "window.__ORVIK_INTERNALS__.runCallback(9, JSON.parse('" + above + "'))");

  // White space around the value does not count towards the length.
  script = callback_script(9, "  " + at_threshold + "\n");
  ASSERT_TRUE(script) << script.error();
  EXPECT_THAT(*script, ::testing::Not(HasSubstr("JSON.parse")));

  // The object is the threshold plus 8 bytes long, so it is wrapped too.
  const std::string object = "{\"k\":\"" + std::string(callback_wrap_threshold, 'y') + "\"}";
  script = callback_script(9, object);
  ASSERT_TRUE(script) << script.error();
  EXPECT_THAT(*script, StartsWith("window.__ORVIK_INTERNALS__.runCallback(9, JSON.parse('{"));
}

TEST(CallbackScript, LongStringsAndNumbersAreNeverWrapped) {
  // Strings are never wrapped, whatever their length, as this value at twice the threshold shows.
  const std::string long_string = "\"" + std::string(callback_wrap_threshold * 2, 's') + "\"";
  auto script = callback_script(2, long_string);
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(*script, "window.__ORVIK_INTERNALS__.runCallback(2, " + long_string + ")");
}

TEST(CallbackScript, WrappingEscapesBackslashesQuotesAndLineBreaks) {
  // A valid JSON text holds raw line breaks only between tokens; inside the single-quoted
  // literal they must be escapes, or the script would not parse.
  const std::string text = "[\"it's \\\"q\\\" \\\\ \\n\",\r\n" + std::string(callback_wrap_threshold, ' ') + "1]";
  auto script = callback_script(3, text);
  ASSERT_TRUE(script) << script.error();
  const std::string expected_start =
      "window.__ORVIK_INTERNALS__.runCallback(3, JSON.parse('[\"it\\'s \\\\\"q\\\\\" \\\\\\\\ \\\\n\",\\r\\n   ";
  EXPECT_THAT(*script, StartsWith(expected_start));
  EXPECT_THAT(*script, ::testing::EndsWith(" 1]'))"));
  EXPECT_EQ(script->find('\n'), std::string::npos);
  EXPECT_EQ(script->find('\r'), std::string::npos);
}

// The largest wrapped form is one byte short of 2^30 - 2; at that length the plain text is used.
// Each "'" doubles when wrapped, which keeps the input near half a gigabyte.
std::string quoted_array(std::size_t quotes, std::string_view tail) {
  std::string text;
  // Reserves the final size once, since the text runs to about half a gigabyte.
  text.reserve(quotes + tail.size() + 4);
  text += "[\"";
  text.append(quotes, '\'');
  text += tail;
  text += "\"]";
  return text;
}

TEST(CallbackScript, UsesThePlainTextWhenTheWrappedFormWouldReachTheLimit) {
  const std::string head = "window.__ORVIK_INTERNALS__.runCallback(5, ";
  // Wrapped length: "JSON.parse('" + "[\"" + 2 * quotes + tail + "\"]" + "')" = 2 * quotes + tail + 18.
  const std::size_t quotes_at_limit = (callback_wrap_limit - 18) / 2;
  {
    // With quotes_at_limit quotes and no tail, the wrapped form would be 2q + 18 bytes and reach
    // the limit. The plain text is used instead, and the script is the head, the text and the
    // closing parenthesis.
    const std::string text = quoted_array(quotes_at_limit, "");
    auto script = callback_script(5, text);
    ASSERT_TRUE(script) << script.error();
    EXPECT_EQ(script->size(), head.size() + text.size() + 1);
    EXPECT_TRUE(script->starts_with(head + "[\"''"));
  }
  {
    // One quote fewer and one tail byte give 2(q - 1) + 1 + 18 = 2q + 17, one byte under the
    // limit, so this text is wrapped.
    const std::string text = quoted_array(quotes_at_limit - 1, "a");
    auto script = callback_script(5, text);
    ASSERT_TRUE(script) << script.error();
    EXPECT_EQ(script->size(), head.size() + callback_wrap_limit - 1 + 1);
    EXPECT_TRUE(script->starts_with(head + "JSON.parse('[\"\\'\\'"));
    EXPECT_TRUE(script->ends_with("\\'a\"]'))"));
  }
}

TEST(PlainCallbackScript, InsertsTheFragmentUnchecked) {
  // The fragment goes in verbatim even when it is not JSON, and no length makes it wrapped.
  EXPECT_EQ(plain_callback_script(12, "window['_' + 'x']"),
            "window.__ORVIK_INTERNALS__.runCallback(12, window['_' + 'x'])");
  const std::string long_fragment = "[" + std::string(callback_wrap_threshold * 2, '1') + "]";
  EXPECT_EQ(plain_callback_script(1, long_fragment), "window.__ORVIK_INTERNALS__.runCallback(1, " + long_fragment + ")");
}

}  // namespace
}  // namespace orvik::bridge
