/*
 * Compares every granted command with the family definitions. Grants are grouped by family in a
 * sorted map, so the result comes out in family name order, and each family's missing commands
 * keep the order in which the grants first name them.
 */
#include "services/grant_coverage.hpp"

#include <algorithm>
#include <map>

#include "bridge/authority.hpp"

namespace orvik::services {

std::vector<FamilyCoverage> grant_coverage(std::span<const FamilyDefinition> definitions,
                                           const bridge::PermissionTables& tables) {
  std::map<std::string, FamilyCoverage, std::less<>> by_family;
  for (const auto& grant : tables.allowed) {
    const bridge::CommandName name = bridge::split_command_name(grant.command);
    // Grants whose name does not split into a family and a command are skipped and create no
    // entry.
    if (!name.is_family) continue;
    auto [entry, added] = by_family.try_emplace(std::string(name.family));
    FamilyCoverage& coverage = entry->second;
    if (added) coverage.family = std::string(name.family);

    const auto definition = std::ranges::find(definitions, name.family, &FamilyDefinition::name);
    static const std::vector<std::string_view> none;
    const auto& provided = definition == definitions.end() ? none : definition->commands;
    // Recomputed on every grant of the family, always to the same value; a family with no
    // definition or with an empty table is not built.
    coverage.built = !provided.empty();
    const auto& absent = definition == definitions.end() ? none : definition->unprovided;
    // A command counts as known when the table provides it or the definition lists it as
    // unprovided; a family without a definition has every granted command missing.
    const bool known = std::ranges::find(provided, name.command) != provided.end() ||
                       std::ranges::find(absent, name.command) != absent.end();
    // A command key granted more than once (several entries) is listed once.
    if (!known && std::ranges::find(coverage.missing, name.command) == coverage.missing.end()) {
      coverage.missing.emplace_back(name.command);
    }
  }
  std::vector<FamilyCoverage> result;
  result.reserve(by_family.size());
  // The map is ordered by name, so the vector follows family name order.
  for (auto& [family, coverage] : by_family) result.push_back(std::move(coverage));
  return result;
}

}  // namespace orvik::services
