#pragma once
// Typed reading of JSON values for the window entry and its nested records, with the failure
// texts page script receives when an option object is malformed ("invalid type: string \"a\",
// expected f64" and the like).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "support/result.hpp"

namespace orvik::config::json_reading {

// How a value shows up in a failure text: "boolean `true`", "integer `5`", "floating point `1.0`",
// "string \"text\"", "null", "sequence" or "map".
[[nodiscard]] std::string describe(const boost::json::value& value);

// A double as a plain decimal that always carries a decimal point ("1.0", "0.0000001", "1e21"
// written out in full).
[[nodiscard]] std::string float_text(double number);

// A text in double quotes with quotes, backslashes and control characters escaped.
[[nodiscard]] std::string quoted(std::string_view text);

// The accepted names in a failure text: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
[[nodiscard]] std::string one_of(std::initializer_list<std::string_view> names);

[[nodiscard]] Failure<std::string> invalid_type(const boost::json::value& value, std::string_view expected);
[[nodiscard]] Failure<std::string> invalid_value(const boost::json::value& value, std::string_view expected);
[[nodiscard]] Failure<std::string> invalid_length(std::size_t length, std::string_view expected);
[[nodiscard]] Failure<std::string> missing_field(std::string_view name);
[[nodiscard]] Failure<std::string> duplicate_field(std::string_view name);
[[nodiscard]] Failure<std::string> unknown_variant(std::string_view text, std::initializer_list<std::string_view> accepted);

// Strict readers: a flag must be a JSON boolean, a number a JSON number, a text a JSON string,
// and a whole number an integer within the target's range.
[[nodiscard]] Status read_flag(const boost::json::value& value, bool& out);
[[nodiscard]] Status read_number(const boost::json::value& value, double& out);
[[nodiscard]] Status read_text(const boost::json::value& value, std::string& out);
[[nodiscard]] Status read_u8(const boost::json::value& value, std::uint8_t& out);
[[nodiscard]] Status read_u32(const boost::json::value& value, std::uint32_t& out);

}  // namespace orvik::config::json_reading
