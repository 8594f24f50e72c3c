#include "services/window/window_family.hpp"

#include "services/window/page_script.hpp"

namespace orvik::services::window {

namespace {

std::vector<std::string_view> names() { return bridge::command_names(commands()); }

Result<FamilyPtr> make(const FamilyServices& services) {
  return bridge::make_table_family("window", page_script(services.flavour), commands(), services, services.runners());
}

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return {}; }

const FamilyDefinition& family() {
  static const FamilyDefinition definition{.name = "window", .commands = &names, .make = &make};
  return definition;
}

}  // namespace orvik::services::window
