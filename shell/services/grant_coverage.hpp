#pragma once
// The families' tables against the program's grants: every command a grant lets a page call
// should be a command of its family's table. The build generates the grants from one data file
// and each family writes its own table, so the two are compared here rather than found apart by
// a page.

#include <span>
#include <string>
#include <vector>

#include "bridge/permission_tables.hpp"
#include "services/family_definition.hpp"

namespace orvik::services {

struct FamilyCoverage {
  std::string family;
  // The family is made with a table of commands. One that is not yet (no definition, or a
  // definition whose table is still empty) lists every granted command as its to-do list.
  bool built = false;
  // Granted commands the family's table does not provide, in command key order.
  std::vector<std::string> missing;
};

// One entry per family that a grant names, in family name order. Families without grants (the
// channel transport's own) do not appear.
[[nodiscard]] std::vector<FamilyCoverage> grant_coverage(std::span<const FamilyDefinition> definitions,
                                                         const bridge::PermissionTables& tables);

}  // namespace orvik::services
