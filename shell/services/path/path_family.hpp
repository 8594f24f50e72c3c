#pragma once
// The `path` family: so far only its page script, which gives pages the flavour's path separator
// and delimiter (`__ORVIK_INTERNALS__.plugins.path`). Its commands arrive with the path family;
// until then each is answered "Command … not found".

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::path {

std::span<const bridge::CommandSpec<FamilyServices>> commands();

const FamilyDefinition& family();

}  // namespace orvik::services::path
