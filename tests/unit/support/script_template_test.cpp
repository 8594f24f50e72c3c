/*
 * Checks that json_parse_expression wraps a JSON value in a JSON.parse call whose single-quoted
 * literal reads back to the same value, and that ScriptTemplate fills its markers. A small
 * evaluator stands in for the script engine: each value goes through json_parse_expression, then
 * through the evaluator, and must compare equal to the original. ScriptTemplate is filled by
 * chained value and raw calls ending in text(). Value markers of the form __TEMPLATE_name__
 * receive the expression form, raw markers of the form __RAW_name__ receive their text unchanged,
 * and markers never filled stay as written.
 */
#include "support/script_template.hpp"

#include <optional>
#include <string>
#include <string_view>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace orvik {
namespace {

// Reads back an expression JSON.parse('…') the way a script engine would: the single-quoted
// literal ends at the first unescaped quote, a backslash takes the next character as it is, and
// a raw line break is a syntax error. Nothing is returned for text that is not exactly that form.
std::optional<boost::json::value> evaluate_json_parse_expression(std::string_view expression) {
  constexpr std::string_view kOpen = "JSON.parse('";
  if (!expression.starts_with(kOpen)) return std::nullopt;
  expression.remove_prefix(kOpen.size());
  std::string literal;
  std::size_t index = 0;
  // Scanning stops at the first quote not consumed by a backslash, which closes the literal.
  for (; index < expression.size() && expression[index] != '\''; ++index) {
    if (expression[index] == '\n' || expression[index] == '\r') return std::nullopt;
    if (expression[index] == '\\') {
      if (++index == expression.size()) return std::nullopt;
    }
    literal += expression[index];
  }
  // Everything after the closing quote must be exactly "')", so trailing text also counts as a
  // failure.
  if (expression.substr(index) != "')") return std::nullopt;
  boost::system::error_code error;
  auto value = boost::json::parse(literal, error);
  if (error) return std::nullopt;
  return value;
}

TEST(ScriptTemplate, ValuesWithQuotesAndBackslashesArriveIntact) {
  // The values include raw control characters and the U+2028 separator, which must arrive intact
  // without breaking the one-line literal. The evaluator rejects any raw line break.
  const boost::json::value values[] = {
      "windows",
      "\\",
      "it's a \"quoted\" C:\\path\\ with ' and \\' and \\\\",
      "line\nbreak\tand \x01 control",
      "caf\xC3\xA9 \xE2\x80\xA8 separator",
      boost::json::parse(R"({"pattern":"brownfield","list":[1,"'",null,true,{"\\":"\""}]})"),
      42,
      nullptr,
  };
  for (const auto& value : values) {
    const auto expression = json_parse_expression(value);
    const auto read_back = evaluate_json_parse_expression(expression);
    ASSERT_TRUE(read_back.has_value()) << expression;
    EXPECT_EQ(*read_back, value) << expression;
  }
}

TEST(ScriptTemplate, WritesTheDocumentedForms) {
  EXPECT_EQ(json_parse_expression("windows"), R"(JSON.parse('"windows"'))");
  // One backslash becomes four. JSON escapes it to \\, then each of those is doubled again for the
  // single-quoted literal.
  EXPECT_EQ(json_parse_expression("\\"), R"(JSON.parse('"\\\\"'))");
  // A quote inside the JSON string is escaped as \' so it cannot close the literal.
  EXPECT_EQ(json_parse_expression("'"), R"(JSON.parse('"\'"'))");
  EXPECT_EQ(escape_for_single_quotes(R"(a'b\c)"), R"(a\'b\\c)");
}

TEST(ScriptTemplate, ReplacesEveryOccurrenceOfEachMarker) {
  const std::string filled =
      ScriptTemplate(
          "const os = __TEMPLATE_os_name__; const again = __TEMPLATE_os_name__;\n"
          "const key = __TEMPLATE_invoke_key__;\n"
          "__RAW_process_ipc_message_fn__\n"
          "const other = __TEMPLATE_os_name_long__; __RAW_unfilled__")
          .value("os_name", "windows")
          .value("invoke_key", "a'b\\c")
          .raw("process_ipc_message_fn", "function f(x) { return '\\'' + x; }")
          .text();
  // "a'b\c" gains a backslash from JSON escaping, then its quote is escaped and both backslashes
  // are doubled, ending as a\'b\\\\c. __TEMPLATE_os_name_long__ stays, since a marker must match
  // its whole name, and the raw function text is inserted as given.
  EXPECT_EQ(filled,
            "const os = JSON.parse('\"windows\"'); const again = JSON.parse('\"windows\"');\n"
            "const key = JSON.parse('\"a\\'b\\\\\\\\c\"');\n"
            "function f(x) { return '\\'' + x; }\n"
            "const other = __TEMPLATE_os_name_long__; __RAW_unfilled__");
}

TEST(ScriptTemplate, DoesNotSubstituteInsideItsOwnReplacement) {
  // A raw value equal to its own marker is not scanned again, so the output equals the input.
  const std::string filled = ScriptTemplate("[__RAW_piece__][__RAW_piece__]").raw("piece", "__RAW_piece__").text();
  EXPECT_EQ(filled, "[__RAW_piece__][__RAW_piece__]");
  // Two adjacent markers with no gap are both found and replaced, leaving nothing.
  EXPECT_EQ(ScriptTemplate("__RAW_a____RAW_a__").raw("a", "").text(), "");
}

// A value filled early that reads like a marker filled later arrives verbatim, whatever the
// order of the fills.
TEST(ScriptTemplate, DoesNotSubstituteInsideAnotherMarkersValue) {
  const std::string script = "w = __TEMPLATE_window_label__; v = __TEMPLATE_webview_label__";
  // Both fill orders give the same text.
  EXPECT_EQ(ScriptTemplate(script).value("window_label", "__TEMPLATE_webview_label__").value("webview_label", "main").text(),
            R"(w = JSON.parse('"__TEMPLATE_webview_label__"'); v = JSON.parse('"main"'))");
  EXPECT_EQ(ScriptTemplate(script).value("webview_label", "main").value("window_label", "__TEMPLATE_webview_label__").text(),
            R"(w = JSON.parse('"__TEMPLATE_webview_label__"'); v = JSON.parse('"main"'))");
}

}  // namespace
}  // namespace orvik
