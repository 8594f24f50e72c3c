/*
 * Turns boost::json values into typed settings and builds the failure texts for values of the
 * wrong kind or range. Each strict reader checks a value's kind and copies the value out on
 * success. Otherwise it returns a Failure from invalid_type or invalid_value, whose text names the
 * value through describe, which relies on float_text and quoted. one_of shapes the list of
 * accepted names for unknown_variant. None of these functions keeps state, so they can be called
 * in any order.
 */
#include "config/json_reading.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <boost/json/string.hpp>

namespace orvik::config::json_reading {

namespace json = boost::json;

std::string float_text(double number) {
  // NaN and the infinities have no digits to lay out, so they get fixed words before to_chars
  // runs.
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number < 0 ? "-inf" : "inf";
  // The shortest digits that read back as the same double, then written without an exponent.
  char buffer[64];
  // Scientific form without a precision gives the shortest digits that read back as the same
  // double, as d.ddde±XX: 1e21 becomes "1e+21" and 1e-7 becomes "1e-07".
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const auto exponent_at = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, exponent_at);
  int exponent = 0;
  const auto exponent_text = scientific.substr(exponent_at + 1);
  // std::from_chars accepts a leading minus but not a plus, so only '+' is skipped before the
  // exponent is read.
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

  // Traced: for 1e21, digits "1" and point 22 give "1", then 21 zeros, then ".0". For 1e-7, point
  // -6 gives "0.", six zeros, then "1". For 1.5, digits "15" and point 1 split into "1.5". 0.0
  // comes out as "0.0".
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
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
  return "value";
}

std::string one_of(std::initializer_list<std::string_view> names) {
  std::string text;
  // Two names are joined by "or" with no prefix. One name is written bare, an empty list gives an
  // empty text, and three or more names get the "one of " prefix with commas.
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

Status read_flag(const json::value& value, bool& out) {
  if (!value.is_bool()) return invalid_type(value, "a boolean");
  out = value.get_bool();
  return {};
}

Status read_number(const json::value& value, double& out) {
  switch (value.kind()) {
    // Integers are accepted and converted, so 5 reads as 5.0. A uint64 above 2^53 may round to the
    // nearest double.
    case json::kind::int64: out = static_cast<double>(value.get_int64()); return {};
    case json::kind::uint64: out = static_cast<double>(value.get_uint64()); return {};
    case json::kind::double_: out = value.get_double(); return {};
    default: return invalid_type(value, "f64");
  }
}

Status read_text(const json::value& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  const auto& text = value.get_string();
  out.assign(text.data(), text.size());
  return {};
}

namespace {

template <class Whole>
Status read_whole(const json::value& value, Whole& out, std::string_view name) {
  // The bound is widened to uint64 so that both integer kinds compare against it without mixing
  // signed and unsigned values. Negatives are ruled out first.
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<Whole>::max());
  if (value.is_int64()) {
    const auto number = value.get_int64();
    // Out of range is a value failure, not a type failure: for u8, 256 gives "invalid value:
    // integer `256`, expected u8".
    if (number < 0 || static_cast<std::uint64_t>(number) > max) return invalid_value(value, name);
    out = static_cast<Whole>(number);
    return {};
  }
  if (value.is_uint64()) {
    const auto number = value.get_uint64();
    if (number > max) return invalid_value(value, name);
    out = static_cast<Whole>(number);
    return {};
  }
  // Any non-integer fails on type, including a whole-valued double: 5.0 gives "invalid type:
  // floating point `5.0`, expected u32".
  return invalid_type(value, name);
}

}  // namespace

Status read_u8(const json::value& value, std::uint8_t& out) { return read_whole(value, out, "u8"); }

Status read_u32(const json::value& value, std::uint32_t& out) { return read_whole(value, out, "u32"); }

}  // namespace orvik::config::json_reading
