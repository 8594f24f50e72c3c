#include "services/event_family.hpp"

#include <array>
#include <algorithm>

#include "bridge/command_arguments.hpp"
#include "bridge/event_name.hpp"
#include "bridge/event_target.hpp"
#include "content/initialization_scripts.hpp"

namespace orvik::services {

namespace {

using bridge::CallReply;
using bridge::FamilyCall;

constexpr std::array<std::string_view, 4> commands = {"listen", "unlisten", "emit", "emit_to"};

// The payload of an emit: any JSON value; none given is null.
Result<boost::json::value> read_payload(const bridge::CommandArguments& args) {
  auto payload = args.optional("payload", bridge::decode_json);
  if (!payload) return Failure{std::move(payload).error()};
  return payload->value_or(boost::json::value(nullptr));
}

void reply_status(const FamilyCall& call, const Status& status) {
  if (!status) {
    call.reject(bridge::runtime_error_text(status.error()));
    return;
  }
  call.reply(CallReply::ok_json("null"));
}

void listen(bridge::EventBus& bus, const FamilyCall& call) {
  const auto args = call.arguments();
  auto event = args.required("event", bridge::decode_event_name);
  if (!event) return call.reject(std::move(event).error());
  auto target = args.required("target", bridge::decode_event_target);
  if (!target) return call.reject(std::move(target).error());
  auto handler = args.required("handler", bridge::decode_u32);
  if (!handler) return call.reject(std::move(handler).error());

  if (!call.caller.document) return call.reject(bridge::runtime_error_text(bridge::document_gone_text));
  auto id = bus.subscribe_page(*call.caller.document, *event, *target, *handler);
  if (!id) return call.reject(bridge::runtime_error_text(id.error()));
  call.reply(CallReply::ok_json(std::to_string(*id)));
}

void unlisten(bridge::EventBus& bus, const FamilyCall& call) {
  const auto args = call.arguments();
  auto event = args.required("event", bridge::decode_event_name);
  if (!event) return call.reject(std::move(event).error());
  auto id = args.required("eventId", bridge::decode_u32);
  if (!id) return call.reject(std::move(id).error());

  if (call.caller.document) bus.unsubscribe_page(call.caller.document->document(), *event, *id);
  call.reply(CallReply::ok_json("null"));
}

void emit(bridge::EventBus& bus, const FamilyCall& call) {
  const auto args = call.arguments();
  auto event = args.required("event", bridge::decode_event_name);
  if (!event) return call.reject(std::move(event).error());
  auto payload = read_payload(args);
  if (!payload) return call.reject(std::move(payload).error());

  reply_status(call, bus.emit(*event, *payload));
}

void emit_to(bridge::EventBus& bus, const FamilyCall& call) {
  const auto args = call.arguments();
  auto target = args.required("target", bridge::decode_event_target);
  if (!target) return call.reject(std::move(target).error());
  auto event = args.required("event", bridge::decode_event_name);
  if (!event) return call.reject(std::move(event).error());
  auto payload = read_payload(args);
  if (!payload) return call.reject(std::move(payload).error());

  reply_status(call, bus.emit_to(*target, *event, *payload));
}

}  // namespace

void run_event_command(bridge::EventBus& bus, const FamilyCall& call) {
  if (call.command == "listen") return listen(bus, call);
  if (call.command == "unlisten") return unlisten(bus, call);
  if (call.command == "emit") return emit(bus, call);
  if (call.command == "emit_to") return emit_to(bus, call);
}

EventFamily::EventFamily() : script_(content::event_plugin_script()) {}

void EventFamily::attach_event_bus(bridge::EventBus& bus, Spawn spawn) {
  bus_ = &bus;
  spawn_ = std::move(spawn);
}

bool EventFamily::dispatch(FamilyCall& call) {
  if (std::ranges::find(commands, call.command) == commands.end()) return false;
  if (bus_ == nullptr || !spawn_) {
    // A shell that never handed over its bus: answer rather than leave the page waiting.
    call.reject(bridge::runtime_error_text("the event bus is not available"));
    return true;
  }
  spawn_([bus = bus_, call = std::move(call)] { run_event_command(*bus, call); });
  return true;
}

}  // namespace orvik::services
