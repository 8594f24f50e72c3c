/*
 * Binds the event family's four commands to the shared event bus: each handler takes already
 * decoded arguments and the call, forwards them to the bus and turns the outcome into a JSON
 * reply. All four run on the task runtime, and the family also adds the event page script.
 */
#include "services/event/event_family.hpp"

#include <array>
#include <string>

#include "services/event/event_arguments.hpp"
#include "services/event/page_script.hpp"

namespace orvik::services::event {

namespace {

using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;

// Shared by emit and emit_to: a failed bus status becomes a runtime failure with its text, and
// success replies null.
CommandResult reply_status(const Status& status) {
  if (!status) return bridge::runtime_failure(status.error());
  return bridge::json_result("null");
}

CommandResult listen(const FamilyServices& services, const ListenArguments& args, const FamilyCall& call) {
  // A subscription is bound to the calling document; when that document is gone the call fails
  // with the fixed text instead of subscribing.
  if (!call.caller.document) return bridge::runtime_failure(std::string(bridge::document_gone_text));
  auto id = services.events.subscribe_page(*call.caller.document, args.event, args.target, args.handler);
  if (!id) return bridge::runtime_failure(std::move(id).error());
  // The reply is the subscription id as a bare JSON number, e.g. id 7 replies "7".
  return bridge::json_result(std::to_string(*id));
}

CommandResult unlisten(const FamilyServices& services, const UnlistenArguments& args, const FamilyCall& call) {
  // Unlisten replies null in every case, including when the caller's document is gone and nothing
  // is unsubscribed.
  if (call.caller.document) services.events.unsubscribe_page(call.caller.document->document(), args.event, args.event_id);
  return bridge::json_result("null");
}

CommandResult emit(const FamilyServices& services, const EmitArguments& args, const FamilyCall& /*call*/) {
  return reply_status(services.events.emit(args.event, args.payload));
}

CommandResult emit_to(const FamilyServices& services, const EmitToArguments& args, const FamilyCall& /*call*/) {
  return reply_status(services.events.emit_to(args.target, args.event, args.payload));
}

constexpr std::array table = {
    bridge::command<&listen>("listen", RunsOn::task_runtime),
    bridge::command<&unlisten>("unlisten", RunsOn::task_runtime),
    bridge::command<&emit>("emit", RunsOn::task_runtime),
    bridge::command<&emit_to>("emit_to", RunsOn::task_runtime),
};

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  // Made once; the script callback ignores the services it is given and rebuilds the same page
  // script on each call.
  static const FamilyDefinition definition =
      table_family("event", commands(), {.script = [](const FamilyServices&) { return page_script(); }});
  return definition;
}

}  // namespace orvik::services::event
