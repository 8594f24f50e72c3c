/*
 * Reads and writes the `__CHANNEL__:ID` text that names a page-side channel. Every malformed input
 * fails with the same message, which quotes the text it received.
 */
#include "bridge/channel_ref.hpp"

#include <limits>

#include "bridge/command_arguments.hpp"

namespace orvik::bridge {

std::string invalid_channel_value_message(std::string_view text) {
  std::string message = "invalid channel value `";
  message.append(text).append("`, expected a string in the `__CHANNEL__:ID` format");
  return message;
}

Result<CallbackId> parse_channel_ref(std::string_view text) {
  // The prefix and at least one more character: "__CHANNEL__:" alone names nothing.
  if (text.size() >= channel_ref_prefix.size() + 1 && text.starts_with(channel_ref_prefix)) {
    if (auto id = parse_decimal_u32(text.substr(channel_ref_prefix.size()))) return *id;
  }
  return Failure{invalid_channel_value_message(text)};
}

std::string channel_ref_text(CallbackId id) { return std::string(channel_ref_prefix) + std::to_string(id); }

Result<CallbackId> decode_channel_ref(const boost::json::value& value) {
  // A value that is not a string, such as the number 42, fails with the reader's invalid-type
  // message and not the channel message.
  if (!value.is_string()) return json_reading::invalid_type(value, "a string");
  return parse_channel_ref(value.get_string());
}

}  // namespace orvik::bridge
