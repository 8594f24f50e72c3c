/*
 * Registers the "resources" family with one command, "close", which decodes a required u32 "rid"
 * and asks the resource registry to release that id for the calling web view and window. Success
 * answers JSON null.
 */
#include "services/resources/resources_family.hpp"

#include <array>

#include "support/try.hpp"

namespace orvik::services::resources {

namespace {

using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;

struct CloseArguments {
  host::ResourceId rid;
  [[nodiscard]] static Result<CloseArguments> decode(const bridge::CommandArguments& arguments) {
    auto rid = ORVIK_TRY(arguments.required("rid", json_reading::decode_u32));
    return CloseArguments{rid};
  }
};

// On the UI thread: a released menu takes its native widgets with it.
CommandResult close(const FamilyServices& services, const CloseArguments& args, const FamilyCall& call) {
  auto closed = services.resources.close(call.caller.webview_label, call.caller.window_label, args.rid);
  // A close that the registry refuses reaches the page as a refusal carrying the registry's own
  // error text, not as a runtime failure.
  if (!closed) return Failure{bridge::CommandFailure::refusal(closed.error())};
  return bridge::json_result("null");
}

constexpr std::array table = {bridge::command<&close>("close", RunsOn::ui_thread)};

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  static const FamilyDefinition definition = table_family("resources", commands());
  return definition;
}

}  // namespace orvik::services::resources
