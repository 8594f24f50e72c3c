#pragma once
// The `resources` family: page script releases a native object it holds by resource id.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::resources {

std::span<const bridge::CommandSpec<FamilyServices>> commands();
const FamilyDefinition& family();

}  // namespace orvik::services::resources
