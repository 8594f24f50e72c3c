/*
 * Reads JSON text into Boost.JSON values and turns values into typed results, with failure texts
 * that name the offending value or the place in the text. `parse_input` builds the value with a
 * nesting limit. When the built value holds an infinite or NaN double, the text is read a second
 * time with `check_text`'s event handler to locate the number. `describe`, `float_text`, `quoted`
 * and `one_of` render values for the `invalid_*` and other failure builders, and the `decode_*`
 * functions use those builders whenever a value has the wrong kind or is out of range.
 */
#include "support/json_reading.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/error.hpp>
#include <boost/json/parser.hpp>
#include <boost/json/string.hpp>

namespace orvik::json_reading {

namespace json = boost::json;
using boost::system::error_code;

namespace {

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
  // `basic_parser` reads these size limits from the handler. Setting them to the largest `size_t`
  // leaves only `max_depth` to bound the input.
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
  // Every double the reader produces passes through here, including those it read from numbers too
  // large for a double.
  bool on_double(double number, json::string_view, error_code& error) {
    if (reject_non_finite && !std::isfinite(number)) {
      found_non_finite = true;
      // Any error code would stop the reader. `found_non_finite` is what tells `check_text` that
      // this stop was a range failure rather than a syntax error.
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

// Walks the text with the grammar-only handler, so nothing is allocated for the value.
Status check_text(std::string_view text, std::size_t max_depth, bool reject_non_finite) {
  json::parse_options options;
  options.max_depth = max_depth;
  json::basic_parser<CheckingHandler> parser(options);
  parser.handler().reject_non_finite = reject_non_finite;
  error_code error;
  // `more` is false, so the text is treated as the complete input. `consumed` is where reading
  // stopped, which is the offset used in the failure text.
  const std::size_t consumed = parser.write_some(false, text.data(), text.size(), error);
  // Checked before `error`, because the handler also sets `error` when it stops the reader.
  if (parser.handler().found_non_finite) return Failure{located_message("number out of range", text, consumed)};
  if (error) return Failure{error_message(text, consumed, error)};
  // A complete value followed by more bytes reports extra data at the first byte after the value.
  if (consumed != text.size()) return Failure{error_message(text, consumed, make_error_code(json::error::extra_data))};
  return {};
}

// Descends recursively through arrays and object members, stopping at the first non-finite double.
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

std::string error_message(std::string_view text, std::size_t offset, const error_code& error) {
  return located_message(error.message(), text, offset);
}

Status check_text(std::string_view text, std::size_t max_depth) { return check_text(text, max_depth, false); }

Result<json::value> parse_input(std::string_view text) {
  json::parse_options options;
  options.max_depth = max_input_depth;
  json::parser parser(json::storage_ptr(), options);
  error_code error;
  // `parser::write` treats the text as the whole document, so truncated input and trailing bytes
  // are both errors here.
  const std::size_t consumed = parser.write(text.data(), text.size(), error);
  if (error) return Failure{error_message(text, consumed, error)};
  json::value value = parser.release();
  if (holds_non_finite_number(value)) {
    // Rare: read the text once more to tell where the number stands.
    auto located = check_text(text, max_input_depth, true);
    // If the second read finds nothing to locate, the failure falls back to the message without a
    // place.
    return Failure{located ? std::string("number out of range") : std::move(located).error()};
  }
  return value;
}

// Worked examples: 123.45 becomes "1.2345e+02", then digits 12345 with point 3, then "123.45".
// 1e-7 becomes "1e-07", point -6, then "0.0000001". 1e21 becomes "1e+21", point 22, then "1"
// followed by 21 zeros and ".0".
std::string float_text(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  // The shortest digits that read back as the same double, then written without an exponent.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const auto exponent_at = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, exponent_at);
  int exponent = 0;
  const auto exponent_text = scientific.substr(exponent_at + 1);
  // `from_chars` does not accept a leading '+', so it is skipped; a '-' is kept and parsed.
  const auto* exponent_begin = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
  std::from_chars(exponent_begin, exponent_text.data() + exponent_text.size(), exponent);

  std::string text;
  if (mantissa.front() == '-') {
    text.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);

  // A mantissa d.ddd with exponent e has e+1 digits in front of the decimal point.
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // Three layouts: all digits after the point with zeros padded in front, all digits before the
  // point with trailing zeros and ".0" appended, or the point placed among the digits.
  if (point <= 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-point), '0');
    text += digits;
  } else if (point >= count) {
    text += digits;
    text.append(static_cast<std::size_t>(point - count), '0');
    text += ".0";
  } else {
    text.append(digits, 0, static_cast<std::size_t>(point));
    text.push_back('.');
    text.append(digits, static_cast<std::size_t>(point));
  }
  return text;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // NUL gets its own short escape; other control bytes fall to the braced hex form below.
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(byte));
          out += escape;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

std::string describe(const json::value& value) {
  switch (value.kind()) {
    case json::kind::bool_: return value.get_bool() ? "boolean `true`" : "boolean `false`";
    case json::kind::int64: return "integer `" + std::to_string(value.get_int64()) + "`";
    case json::kind::uint64: return "integer `" + std::to_string(value.get_uint64()) + "`";
    case json::kind::double_: return "floating point `" + float_text(value.get_double()) + "`";
    case json::kind::string: return "string " + quoted(value.get_string());
    case json::kind::null: return "null";
    case json::kind::array: return "sequence";
    case json::kind::object: return "map";
  }
  // Reached only if `kind()` returns a value outside the cases listed above.
  return "value";
}

std::string one_of(std::initializer_list<std::string_view> names) {
  std::string text;
  // Two names are joined with "or". A single name is only backticked, and an empty list gives an
  // empty string.
  if (names.size() == 2) {
    text = "`" + std::string(*names.begin()) + "` or `" + std::string(*(names.begin() + 1)) + "`";
    return text;
  }
  if (names.size() > 2) text = "one of ";
  bool first = true;
  for (auto name : names) {
    if (!first) text += ", ";
    first = false;
    text += "`";
    text += name;
    text += "`";
  }
  return text;
}

Failure<std::string> invalid_type(const json::value& value, std::string_view expected) {
  return Failure{"invalid type: " + describe(value) + ", expected " + std::string(expected)};
}

Failure<std::string> invalid_value(const json::value& value, std::string_view expected) {
  return Failure{"invalid value: " + describe(value) + ", expected " + std::string(expected)};
}

Failure<std::string> invalid_length(std::size_t length, std::string_view expected) {
  return Failure{"invalid length " + std::to_string(length) + ", expected " + std::string(expected)};
}

Failure<std::string> missing_field(std::string_view name) {
  return Failure{"missing field `" + std::string(name) + "`"};
}

Failure<std::string> duplicate_field(std::string_view name) {
  return Failure{"duplicate field `" + std::string(name) + "`"};
}

Failure<std::string> unknown_variant(std::string_view text, std::initializer_list<std::string_view> accepted) {
  return Failure{"unknown variant `" + std::string(text) + "`, expected " + one_of(accepted)};
}

Result<bool> decode_bool(const json::value& value) {
  if (!value.is_bool()) return invalid_type(value, "a boolean");
  return value.get_bool();
}

Result<std::string> decode_string(const json::value& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return std::string(value.get_string());
}

Result<double> decode_f64(const json::value& value) {
  switch (value.kind()) {
    // Integers are widened to double, so integers too large to store exactly round to the nearest
    // double.
    case json::kind::int64: return static_cast<double>(value.get_int64());
    case json::kind::uint64: return static_cast<double>(value.get_uint64());
    case json::kind::double_: return value.get_double();
    default: return invalid_type(value, "f64");
  }
}

namespace {

// An integer of type T: integers within T's range; any other value is a failure naming `expected`.
template <class T>
Result<T> decode_integer(const json::value& value, std::string_view expected) {
  // `std::in_range` compares across signedness without wrapping. For u8, -1 and 300 both fail as
  // "invalid value". A double such as 1.0 fails as "invalid type", even when it is a whole number.
  if (value.is_int64()) {
    const std::int64_t number = value.get_int64();
    if (std::in_range<T>(number)) return static_cast<T>(number);
    return invalid_value(value, expected);
  }
  if (value.is_uint64()) {
    const std::uint64_t number = value.get_uint64();
    if (std::in_range<T>(number)) return static_cast<T>(number);
    return invalid_value(value, expected);
  }
  return invalid_type(value, expected);
}

}  // namespace

Result<std::int32_t> decode_i32(const json::value& value) { return decode_integer<std::int32_t>(value, "i32"); }
Result<std::int64_t> decode_i64(const json::value& value) { return decode_integer<std::int64_t>(value, "i64"); }
Result<std::uint8_t> decode_u8(const json::value& value) { return decode_integer<std::uint8_t>(value, "u8"); }
Result<std::uint32_t> decode_u32(const json::value& value) { return decode_integer<std::uint32_t>(value, "u32"); }
Result<std::uint64_t> decode_u64(const json::value& value) { return decode_integer<std::uint64_t>(value, "u64"); }

// Returns a copy of the value, which lets any JSON be taken through the same decoder interface.
Result<json::value> decode_json(const json::value& value) { return value; }

}  // namespace orvik::json_reading
