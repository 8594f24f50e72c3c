#pragma once
// The `window` family: page script reads and changes native windows (geometry, state, monitors,
// cursor, theme, title), and its page script makes drag regions (`data-orvik-drag-region`) move
// the window.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::window {

std::span<const bridge::CommandSpec<FamilyServices>> commands();

const FamilyDefinition& family();

}  // namespace orvik::services::window
