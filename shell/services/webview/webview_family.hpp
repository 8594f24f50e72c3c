#pragma once
// The `webview` family: page script lists the web views of every window, reads their place in
// their window, and (where a grant allows) creates, moves, resizes, zooms, prints, hides, closes
// or moves them to another window.

#include <span>

#include "bridge/command_table.hpp"
#include "services/family_definition.hpp"

namespace orvik::services::webview {

std::span<const bridge::CommandSpec<FamilyServices>> commands();

const FamilyDefinition& family();

}  // namespace orvik::services::webview
