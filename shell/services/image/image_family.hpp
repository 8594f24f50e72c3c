#pragma once
// The `image` family: images made by page script from RGBA bytes, read back by resource id.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::image {

std::span<const bridge::CommandSpec<FamilyServices>> commands();
const FamilyDefinition& family();

}  // namespace orvik::services::image
