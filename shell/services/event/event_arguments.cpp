#include "services/event/event_arguments.hpp"

namespace orvik::services::event {

namespace {

// Keys are read in the order the page's failure text depends on: the first unreadable key names it.
Result<boost::json::value> read_payload(const bridge::CommandArguments& arguments) {
  auto payload = arguments.optional("payload", bridge::decode_json);
  if (!payload) return Failure{std::move(payload).error()};
  return std::move(*payload).value_or(boost::json::value(nullptr));
}

}  // namespace

Result<ListenArguments> ListenArguments::decode(const bridge::CommandArguments& arguments) {
  auto event = arguments.required("event", bridge::decode_event_name);
  if (!event) return Failure{std::move(event).error()};
  auto target = arguments.required("target", bridge::decode_event_target);
  if (!target) return Failure{std::move(target).error()};
  auto handler = arguments.required("handler", bridge::decode_u32);
  if (!handler) return Failure{std::move(handler).error()};
  return ListenArguments{std::move(*event), std::move(*target), *handler};
}

Result<UnlistenArguments> UnlistenArguments::decode(const bridge::CommandArguments& arguments) {
  auto event = arguments.required("event", bridge::decode_event_name);
  if (!event) return Failure{std::move(event).error()};
  auto id = arguments.required("eventId", bridge::decode_u32);
  if (!id) return Failure{std::move(id).error()};
  return UnlistenArguments{std::move(*event), *id};
}

Result<EmitArguments> EmitArguments::decode(const bridge::CommandArguments& arguments) {
  auto event = arguments.required("event", bridge::decode_event_name);
  if (!event) return Failure{std::move(event).error()};
  auto payload = read_payload(arguments);
  if (!payload) return Failure{std::move(payload).error()};
  return EmitArguments{std::move(*event), std::move(*payload)};
}

Result<EmitToArguments> EmitToArguments::decode(const bridge::CommandArguments& arguments) {
  auto target = arguments.required("target", bridge::decode_event_target);
  if (!target) return Failure{std::move(target).error()};
  auto event = arguments.required("event", bridge::decode_event_name);
  if (!event) return Failure{std::move(event).error()};
  auto payload = read_payload(arguments);
  if (!payload) return Failure{std::move(payload).error()};
  return EmitToArguments{std::move(*target), std::move(*event), std::move(*payload)};
}

}  // namespace orvik::services::event
