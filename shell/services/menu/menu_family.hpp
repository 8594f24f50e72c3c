#pragma once
// The `menu` family: native menus that page script builds in its web view's resource table,
// shows as window menu bars or pop-ups, changes, and hears activations of through channels.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::menu {

const FamilyDefinition& family();

}  // namespace orvik::services::menu
