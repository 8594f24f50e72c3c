#pragma once
// How the program knows a family before it makes one: its name, the commands of its table and
// the function that makes it from the shell's services.

#include <memory>
#include <string_view>
#include <vector>

#include "bridge/command_family.hpp"
#include "services/family_services.hpp"
#include "support/result.hpp"

namespace orvik::services {

using FamilyPtr = std::unique_ptr<bridge::CommandFamily>;

struct FamilyDefinition {
  std::string_view name;
  // The commands of the family's table, in table order; none for a family that brings only its
  // page script so far.
  std::vector<std::string_view> (*commands)();
  // Fails when the table is not well formed (a name listed twice).
  Result<FamilyPtr> (*make)(const FamilyServices& services);
  // Granted commands that this platform does not provide: the page hears "Command … not
  // found" for them, as for any command a table lacks, and no grant check counts them missing.
  std::vector<std::string_view> (*unprovided)() = nullptr;
};

}  // namespace orvik::services
