#pragma once
// Reading JSON texts that come from page script (posted messages, bridge request bodies) into
// values. Outside input: the nesting depth is bounded, because the reader descends recursively
// and a value is destroyed recursively, and a failure names where the text went wrong.

#include <cstddef>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>
#include <boost/system/error_code.hpp>

#include "support/result.hpp"

namespace orvik::bridge {

// Deep enough for any data a page sends on purpose; shallow enough that a malicious text cannot
// exhaust the stack of the thread that reads or later destroys it.
inline constexpr std::size_t max_json_input_depth = 256;

// One complete JSON value (white space around it allowed). Fails with the reader's message and
// the place, as in "syntax error at line 1 column 8" or "too deep at line 1 column 257". A number
// beyond the range of a double fails too ("number out of range"): it would come back out as a
// text that is no JSON.
[[nodiscard]] Result<boost::json::value> parse_json_input(std::string_view text);

// Whether `text` is one complete JSON value nested at most `max_depth` deep, without building it.
[[nodiscard]] Status check_json_text(std::string_view text, std::size_t max_depth);

// The reader's message for a failure at byte `offset` of `text`, with the line and column.
[[nodiscard]] std::string json_error_message(std::string_view text, std::size_t offset,
                                             const boost::system::error_code& error);

}  // namespace orvik::bridge
