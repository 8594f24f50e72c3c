#pragma once
// The `event` family: page subscriptions and emits on the application's event bus
// ("plugin:event|listen", "unlisten", "emit", "emit_to"), all run on the task runtime, and the
// page script that releases a subscription's callback (`__ORVIK_EVENT_PLUGIN_INTERNALS__`).

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::event {

// The family's table, in the order the commands are listed.
std::span<const bridge::CommandSpec<FamilyServices>> commands();

const FamilyDefinition& family();

}  // namespace orvik::services::event
