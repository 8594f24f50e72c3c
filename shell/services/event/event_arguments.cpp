/*
 * Decodes the argument structs of the event family's four commands, reading each key through its
 * own decoder and returning the failure of the first key that does not decode.
 */
#include "services/event/event_arguments.hpp"

#include "support/try.hpp"

namespace orvik::services::event {

namespace {

// Keys are read in the order the page's failure text depends on: the first unreadable key names it.
Result<boost::json::value> read_payload(const bridge::CommandArguments& arguments) {
  auto payload = ORVIK_TRY(arguments.optional("payload", json_reading::decode_json));
  // An absent `payload` yields JSON null, so every decoded emit or emit_to carries a value to pass
  // on.
  return std::move(payload).value_or(boost::json::value(nullptr));
}

}  // namespace

// Reads event, then target, then handler: a page that gets both `event` and `handler` wrong is
// told about `event`.
Result<ListenArguments> ListenArguments::decode(const bridge::CommandArguments& arguments) {
  auto event = ORVIK_TRY(arguments.required("event", bridge::decode_event_name));
  auto target = ORVIK_TRY(arguments.required("target", bridge::decode_event_target));
  auto handler = ORVIK_TRY(arguments.required("handler", json_reading::decode_u32));
  return ListenArguments{std::move(event), std::move(target), handler};
}

Result<UnlistenArguments> UnlistenArguments::decode(const bridge::CommandArguments& arguments) {
  auto event = ORVIK_TRY(arguments.required("event", bridge::decode_event_name));
  // An `eventId` that is not an unsigned 32-bit number fails here like any other bad key.
  auto id = ORVIK_TRY(arguments.required("eventId", json_reading::decode_u32));
  return UnlistenArguments{std::move(event), id};
}

Result<EmitArguments> EmitArguments::decode(const bridge::CommandArguments& arguments) {
  auto event = ORVIK_TRY(arguments.required("event", bridge::decode_event_name));
  auto payload = ORVIK_TRY(read_payload(arguments));
  return EmitArguments{std::move(event), std::move(payload)};
}

// Unlike listen, target is read before event here, so a call missing both fails on `target`.
Result<EmitToArguments> EmitToArguments::decode(const bridge::CommandArguments& arguments) {
  auto target = ORVIK_TRY(arguments.required("target", bridge::decode_event_target));
  auto event = ORVIK_TRY(arguments.required("event", bridge::decode_event_name));
  auto payload = ORVIK_TRY(read_payload(arguments));
  return EmitToArguments{std::move(target), std::move(event), std::move(payload)};
}

}  // namespace orvik::services::event
