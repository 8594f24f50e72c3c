#pragma once
// Reading JSON from outside the program, in one vocabulary for the configuration's window entries
// and the commands' arguments alike: the text into a value (nesting bounded, a failure naming the
// place), a value into a typed value, and the failure texts page script receives when a value is
// not what was expected ("invalid type: string \"a\", expected f64" and the like).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>
#include <boost/system/error_code.hpp>

#include "support/result.hpp"

namespace orvik::json_reading {

// ---- the text into a value ----

// Deep enough for any data a page sends on purpose; shallow enough that a malicious text cannot
// exhaust the stack of the thread that reads or later destroys it (the reader descends
// recursively, and a value is destroyed recursively).
inline constexpr std::size_t max_input_depth = 256;

// One complete JSON value (white space around it allowed). Fails with the reader's message and
// the place, as in "syntax error at line 1 column 8" or "too deep at line 1 column 257". A number
// beyond the range of a double fails too ("number out of range"): it would come back out as a
// text that is no JSON.
[[nodiscard]] Result<boost::json::value> parse_input(std::string_view text);

// Whether `text` is one complete JSON value nested at most `max_depth` deep, without building it.
[[nodiscard]] Status check_text(std::string_view text, std::size_t max_depth);

// The reader's message for a failure at byte `offset` of `text`, with the line and column.
[[nodiscard]] std::string error_message(std::string_view text, std::size_t offset,
                                        const boost::system::error_code& error);

// ---- how values show in failure texts ----

// "boolean `true`", "integer `5`", "floating point `1.0`", "string \"text\"", "null", "sequence"
// or "map".
[[nodiscard]] std::string describe(const boost::json::value& value);

// A double as a plain decimal that always carries a decimal point ("1.0", "0.0000001", "1e21"
// written out in full).
[[nodiscard]] std::string float_text(double number);

// A text in double quotes with quotes, backslashes and control characters escaped.
[[nodiscard]] std::string quoted(std::string_view text);

// The accepted names in a failure text: "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
[[nodiscard]] std::string one_of(std::initializer_list<std::string_view> names);

// ---- failure texts ----

// A value of the wrong kind: "invalid type: {value}, expected {expected}".
[[nodiscard]] Failure<std::string> invalid_type(const boost::json::value& value, std::string_view expected);
// A value of the right kind outside what is accepted: "invalid value: {value}, expected {expected}".
[[nodiscard]] Failure<std::string> invalid_value(const boost::json::value& value, std::string_view expected);
[[nodiscard]] Failure<std::string> invalid_length(std::size_t length, std::string_view expected);
[[nodiscard]] Failure<std::string> missing_field(std::string_view name);
[[nodiscard]] Failure<std::string> duplicate_field(std::string_view name);
[[nodiscard]] Failure<std::string> unknown_variant(std::string_view text, std::initializer_list<std::string_view> accepted);

// ---- decoders: a value into a typed value, strictly ----

// A flag must be a JSON boolean, a text a JSON string, a number any JSON number, and a whole
// number an integer within the target's range.
[[nodiscard]] Result<bool> decode_bool(const boost::json::value& value);
[[nodiscard]] Result<std::string> decode_string(const boost::json::value& value);
[[nodiscard]] Result<double> decode_f64(const boost::json::value& value);
[[nodiscard]] Result<std::int32_t> decode_i32(const boost::json::value& value);
[[nodiscard]] Result<std::int64_t> decode_i64(const boost::json::value& value);
[[nodiscard]] Result<std::uint8_t> decode_u8(const boost::json::value& value);
[[nodiscard]] Result<std::uint32_t> decode_u32(const boost::json::value& value);
[[nodiscard]] Result<std::uint64_t> decode_u64(const boost::json::value& value);
// Any JSON value, unchanged.
[[nodiscard]] Result<boost::json::value> decode_json(const boost::json::value& value);

}  // namespace orvik::json_reading
