#pragma once
// The `window` family: so far only its page script, the drag regions (`data-orvik-drag-region`)
// that move the window. Its commands arrive with the window family; until then each is answered
// "Command … not found".

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::window {

std::span<const bridge::CommandSpec<FamilyServices>> commands();

const FamilyDefinition& family();

}  // namespace orvik::services::window
