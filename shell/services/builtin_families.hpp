#pragma once
// The command families this program registers, in registration order.

#include <array>
#include <memory>
#include <string_view>
#include <span>
#include <vector>

#include "bridge/command_family.hpp"
#include "services/family_definition.hpp"
#include "services/family_services.hpp"
#include "support/result.hpp"

namespace orvik::services {

using Families = std::vector<FamilyPtr>;

// Families that the grants and the page API name and this program leaves unregistered on
// purpose: every call of theirs ends in "plugin tray not found".
inline constexpr std::array<std::string_view, 1> unregistered_families = {"tray"};

// path, event, window, … in the order their page scripts are injected.
std::span<const FamilyDefinition> builtin_family_definitions();

// Makes every built-in family from the shell's services; fails with the first family that
// cannot be made ("event: the command listen is listed twice").
Result<Families> builtin_families(const FamilyServices& services);

}  // namespace orvik::services
