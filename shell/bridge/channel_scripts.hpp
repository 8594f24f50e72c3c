#pragma once
// The scripts that carry channel messages into a page. A small message is written into the
// script itself; a large one is parked and the script makes the page fetch it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "bridge/channel_data_queue.hpp"

namespace orvik::bridge {

// A script evaluation is no way to move much data: JSON text from this size on, and bytes from
// this size on (written as numbers they take about four times their size), are fetched instead.
inline constexpr std::size_t channel_direct_json_limit = 8192;
inline constexpr std::size_t channel_direct_bytes_limit = 1024;

// The running index of a message of an argument channel.
using ChannelMessageIndex = std::uint64_t;

// The name of the request header that carries the data id of a fetch.
inline constexpr std::string_view channel_id_header = "Orvik-Channel-Id";

// Whether `payload` is small enough to be written into a script.
[[nodiscard]] bool fits_in_script(const ReplyBody& payload);


// A small message of an argument channel: runCallback(id, { message: …, index: N }); JSON text
// goes in unchanged, bytes as new Uint8Array([…]).buffer.
[[nodiscard]] std::string indexed_message_script(CallbackId id, const ReplyBody& payload, ChannelMessageIndex index);

// A small reply through a response channel: runCallback(id, …) with the JSON text itself or
// new Uint8Array([…]).buffer.
[[nodiscard]] std::string response_message_script(CallbackId id, const ReplyBody& payload);

// The end notice of an argument channel: runCallback(id, { end: true, index: N }), N one past the
// last message.
[[nodiscard]] std::string end_notice_script(CallbackId id, ChannelMessageIndex end_index);

// Makes the page fetch the payload parked under `data_id` and hand it to the channel, as
// { message: …, index: N } when an index is given, or as the bare value.
[[nodiscard]] std::string fetch_script(ChannelDataId data_id, CallbackId id, std::optional<ChannelMessageIndex> index);

}  // namespace orvik::bridge
