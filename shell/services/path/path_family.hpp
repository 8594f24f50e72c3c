#pragma once
// The `path` family: path arithmetic for page script ("plugin:path|resolve_directory", "resolve",
// "normalize", "join", "dirname", "extname", "basename", "is_absolute") by the flavour's rules,
// and its page script, which gives pages the flavour's separator and delimiter
// (`__ORVIK_INTERNALS__.plugins.path`). Paths from pages are text only: no command touches the
// file system, except `resolve`, which reads the current directory.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::path {

// The family's table, in the order the commands are listed.
std::span<const bridge::CommandSpec<FamilyServices>> commands();

const FamilyDefinition& family();

}  // namespace orvik::services::path
