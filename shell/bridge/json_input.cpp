/*
 * Reads JSON from page script with Boost.JSON under a depth limit and reports failures with a line
 * and column. parse_json_input builds the value with the ordinary parser and scans it for
 * non-finite doubles. Only when one turns up does it run check_text, a second pass with the
 * event-only CheckingHandler, to find where the number stands. check_json_text uses the same
 * handler to check grammar and depth without building anything.
 */
#include "bridge/json_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/parser.hpp>

namespace orvik::bridge {

namespace {

namespace json = boost::json;
using boost::system::error_code;

std::string located_message(std::string message, std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line = 1 + static_cast<std::size_t>(std::ranges::count(before, '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Accepts every event, so only the grammar is checked; with `reject_non_finite` a number beyond
// the range of a double stops the reader where it stands.
struct CheckingHandler {
  // The size limits are all at their maximum, so only max_depth bounds the input.
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  bool reject_non_finite = false;
  bool found_non_finite = false;

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }
  bool on_object_begin(error_code&) { return true; }
  bool on_object_end(std::size_t, error_code&) { return true; }
  bool on_array_begin(error_code&) { return true; }
  bool on_array_end(std::size_t, error_code&) { return true; }
  bool on_key_part(json::string_view, std::size_t, error_code&) { return true; }
  bool on_key(json::string_view, std::size_t, error_code&) { return true; }
  bool on_string_part(json::string_view, std::size_t, error_code&) { return true; }
  bool on_string(json::string_view, std::size_t, error_code&) { return true; }
  bool on_number_part(json::string_view, error_code&) { return true; }
  bool on_int64(std::int64_t, json::string_view, error_code&) { return true; }
  bool on_uint64(std::uint64_t, json::string_view, error_code&) { return true; }
  bool on_double(double number, json::string_view, error_code& error) {
    if (reject_non_finite && !std::isfinite(number)) {
      found_non_finite = true;
      // Returning false with an error set makes write_some stop, and the offset it returns is
      // reported as the place of the number.
      error = json::error::exponent_overflow;  // stops the reader here
      return false;
    }
    return true;
  }
  bool on_bool(bool, error_code&) { return true; }
  bool on_null(error_code&) { return true; }
  bool on_comment_part(json::string_view, error_code&) { return true; }
  bool on_comment(json::string_view, error_code&) { return true; }
};

Status check_text(std::string_view text, std::size_t max_depth, bool reject_non_finite) {
  json::parse_options options;
  options.max_depth = max_depth;
  json::basic_parser<CheckingHandler> parser(options);
  parser.handler().reject_non_finite = reject_non_finite;
  error_code error;
  // With more set to false the text counts as complete, so a truncated value is an error rather
  // than a wait for more input.
  const std::size_t consumed = parser.write_some(false, text.data(), text.size(), error);
  // The flag is tested before the error, since the error set to stop the reader is not the message
  // to report.
  if (parser.handler().found_non_finite) return Failure{located_message("number out of range", text, consumed)};
  if (error) return Failure{json_error_message(text, consumed, error)};
  // A value followed by more text leaves consumed short of the end and is reported as extra data
  // there.
  if (consumed != text.size()) return Failure{json_error_message(text, consumed, make_error_code(json::error::extra_data))};
  return {};
}

// The recursion is bounded by the depth limit the value was parsed under.
bool holds_non_finite_number(const json::value& value) {
  switch (value.kind()) {
    case json::kind::double_: return !std::isfinite(value.get_double());
    case json::kind::array:
      return std::ranges::any_of(value.get_array(), [](const json::value& item) { return holds_non_finite_number(item); });
    case json::kind::object:
      return std::ranges::any_of(value.get_object(),
                                 [](const json::key_value_pair& member) { return holds_non_finite_number(member.value()); });
    default: return false;
  }
}

}  // namespace

std::string json_error_message(std::string_view text, std::size_t offset, const error_code& error) {
  return located_message(error.message(), text, offset);
}

Status check_json_text(std::string_view text, std::size_t max_depth) { return check_text(text, max_depth, false); }

Result<json::value> parse_json_input(std::string_view text) {
  json::parse_options options;
  options.max_depth = max_json_input_depth;
  json::parser parser(json::storage_ptr(), options);
  error_code error;
  const std::size_t consumed = parser.write(text.data(), text.size(), error);
  if (error) return Failure{json_error_message(text, consumed, error)};
  json::value value = parser.release();
  // The built value is scanned for non-finite doubles, since the parser accepted the text.
  if (holds_non_finite_number(value)) {
    // Rare: read the text once more to tell where the number stands.
    auto located = check_text(text, max_json_input_depth, true);
    // If the second pass finds nothing, the message falls back to "number out of range" without a
    // place.
    return Failure{located ? std::string("number out of range") : std::move(located).error()};
  }
  return value;
}

}  // namespace orvik::bridge
