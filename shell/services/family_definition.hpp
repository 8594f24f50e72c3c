#pragma once
// How the program knows a family before it makes one: its name, the commands of its table and
// the function that makes it from the shell's services.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/command_family.hpp"
#include "bridge/command_table.hpp"
#include "bridge/table_family.hpp"
#include "services/family_services.hpp"
#include "support/result.hpp"

namespace orvik::services {

using FamilyPtr = std::unique_ptr<bridge::CommandFamily>;

struct FamilyDefinition {
  std::string_view name;
  // The commands of the family's table, in table order; none for a family that brings only its
  // page script so far.
  std::vector<std::string_view> commands;
  // Fails when the table is not well formed (a name listed twice).
  std::function<Result<FamilyPtr>(const FamilyServices& services)> make;
  // Granted commands that this platform does not provide: the page hears "Command … not
  // found" for them, as for any command a table lacks, and no grant check counts them missing.
  std::vector<std::string_view> unprovided;
};

// What a table family may bring beside its table.
struct TableFamilyExtras {
  // The script the family adds to every page, made for the shell it runs in.
  std::function<std::optional<std::string>(const FamilyServices&)> script = {};
  std::vector<std::string_view> unprovided = {};
};

// A family dispatched by its table, named once. `make_services` turns the shell's services into
// those the table's handlers take, for a family that keeps state of its own.
template <class Services, class MakeServices>
[[nodiscard]] FamilyDefinition table_family(std::string_view name, std::span<const bridge::CommandSpec<Services>> table,
                                            MakeServices make_services, TableFamilyExtras extras = {}) {
  return FamilyDefinition{
      .name = name,
      .commands = bridge::command_names(table),
      .make = [name, table, make_services = std::move(make_services),
               script = std::move(extras.script)](const FamilyServices& services) -> Result<FamilyPtr> {
        return bridge::make_table_family(std::string(name), script ? script(services) : std::nullopt, table,
                                         make_services(services), services.runners());
      },
      .unprovided = std::move(extras.unprovided),
  };
}

// A family whose handlers take the shell's services as they are.
[[nodiscard]] inline FamilyDefinition table_family(std::string_view name,
                                                   std::span<const bridge::CommandSpec<FamilyServices>> table,
                                                   TableFamilyExtras extras = {}) {
  return table_family(
      name, table, [](const FamilyServices& services) -> const FamilyServices& { return services; }, std::move(extras));
}

}  // namespace orvik::services
