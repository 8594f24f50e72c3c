#pragma once
// The `app` family: what the application says about itself (name, versions, identifier, how it
// was packaged), its default window icon, its theme, and ending it.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::app {

// The version of the shell itself.
inline constexpr const char* shell_version = "2.12.5";

std::span<const bridge::CommandSpec<FamilyServices>> commands();
const FamilyDefinition& family();

}  // namespace orvik::services::app
