/*
 * Builds the JavaScript that delivers channel messages. `fits_in_script` decides whether a payload
 * goes into a runCallback script or is parked, and the other builders make the indexed message,
 * the bare response, the end notice or the fetch script. JSON text goes in unchanged as an
 * expression, and bytes become `new Uint8Array([...]).buffer`, so the page receives an
 * ArrayBuffer.
 */
#include "bridge/channel_scripts.hpp"
#include "web/protocol.hpp"

#include <charconv>

#include "bridge/callback_script.hpp"
#include "bridge/posting_responder.hpp"

namespace orvik::bridge {

namespace {

template <class... Parts>
std::string joined(const Parts&... parts) {
  std::string text;
  // Reserves the total size of all parts before appending, so the appends don't reallocate; each
  // part must convert to `std::string_view`.
  text.reserve((std::string_view(parts).size() + ...));
  (text.append(parts), ...);
  return text;
}

std::string buffer_expression(std::string_view bytes) {
  return joined("new Uint8Array(", bytes_as_json_array(bytes), ").buffer");
}

}  // namespace

bool fits_in_script(const ReplyBody& payload) {
  // Both limits are strict. JSON text of exactly 8192 characters, or exactly 1024 bytes, does not
  // fit and is parked.
  if (const auto* json = std::get_if<JsonText>(&payload)) return json->text.size() < channel_direct_json_limit;
  return std::get<RawBytes>(payload).bytes.size() < channel_direct_bytes_limit;
}

std::string indexed_message_script(CallbackId id, const ReplyBody& payload, ChannelMessageIndex index) {
  const std::string index_text = std::to_string(index);
  if (const auto* json = std::get_if<JsonText>(&payload)) {
    return plain_callback_script(id, joined("{ message: ", json->text, ", index: ", index_text, " }"));
  }
  const std::string buffer = buffer_expression(std::get<RawBytes>(payload).bytes);
  return plain_callback_script(id, joined("{ message: ", buffer, ", index: ", index_text, " }"));
}

std::string response_message_script(CallbackId id, const ReplyBody& payload) {
  if (const auto* json = std::get_if<JsonText>(&payload)) return plain_callback_script(id, json->text);
  return plain_callback_script(id, buffer_expression(std::get<RawBytes>(payload).bytes));
}

std::string end_notice_script(CallbackId id, ChannelMessageIndex end_index) {
  return plain_callback_script(id, joined("{ end: true, index: ", std::to_string(end_index), " }"));
}

std::string fetch_script(ChannelDataId data_id, CallbackId id, std::optional<ChannelMessageIndex> index) {
  // With an index, the fetched value is wrapped like an indexed message so the page orders it
  // among the others. Without one, as for a response channel, it goes to the callback bare.
  const std::string value = index ? joined("{ message: response, index: ", std::to_string(*index), " }")
                                  : std::string("response");
  // The data id travels as decimal text in the header that ChannelFamily reads back; a failed
  // fetch is only logged to the page's console.
  return joined("window.__ORVIK_INTERNALS__.invoke('", web::channel_fetch_command, "', null, { headers: { '",
                channel_id_header, "': '", std::to_string(data_id), "' } })",
                ".then((response) => window.__ORVIK_INTERNALS__.runCallback(", std::to_string(id), ", ", value,
                ")).catch(console.error)");
}

}  // namespace orvik::bridge
