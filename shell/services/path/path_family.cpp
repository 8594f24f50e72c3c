#include "services/path/path_family.hpp"

#include "services/path/page_script.hpp"

namespace orvik::services::path {

namespace {

std::vector<std::string_view> names() { return bridge::command_names(commands()); }

Result<FamilyPtr> make(const FamilyServices& services) {
  return bridge::make_table_family("path", page_script(services.flavour), commands(), services, services.runners());
}

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return {}; }

const FamilyDefinition& family() {
  static const FamilyDefinition definition{.name = "path", .commands = &names, .make = &make};
  return definition;
}

}  // namespace orvik::services::path
