#pragma once
// `ChannelRef`: the wire text that names a page-side channel, "__CHANNEL__:" followed by the
// channel's callback id in decimal ("__CHANNEL__:42"). A page passes it wherever a command takes a
// channel argument.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "support/text.hpp"
#include "bridge/call.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

inline constexpr std::string_view channel_ref_prefix = "__CHANNEL__:";


// The channel's callback id, or the failure text that names the received text.
[[nodiscard]] Result<CallbackId> parse_channel_ref(std::string_view text);

[[nodiscard]] std::string channel_ref_text(CallbackId id);

// "invalid channel value `{text}`, expected a string in the `__CHANNEL__:ID` format"
[[nodiscard]] std::string invalid_channel_value_message(std::string_view text);

// Decoder for a command argument that holds a channel (see CommandArguments): a string that
// parses as a `ChannelRef`; any other value is the reader's invalid-type message.
[[nodiscard]] Result<CallbackId> decode_channel_ref(const boost::json::value& value);

}  // namespace orvik::bridge
