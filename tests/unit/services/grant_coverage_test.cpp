// Every command the program's grants let a page call is a command of its family's table. A
// family that is not built yet has its granted commands listed as its to-do list instead.

#include "services/grant_coverage.hpp"

#include <array>
#include <iostream>
#include <map>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/builtin_families.hpp"

namespace orvik::services {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string joined(const std::vector<std::string>& commands) {
  std::string text;
  for (const auto& command : commands) text += (text.empty() ? "" : ", ") + command;
  return text;
}

TEST(GrantCoverage, EveryBuiltFamilyProvidesEachOfItsGrantedCommands) {
  const auto coverage = grant_coverage(builtin_family_definitions(), bridge::program_permission_tables());
  ASSERT_FALSE(coverage.empty());
  std::string to_do;
  for (const auto& family : coverage) {
    // Commands a family does not provide on purpose are listed in its definition (`unprovided`).
    if (family.built) {
      EXPECT_THAT(family.missing, IsEmpty()) << "the family " << family.family << " lacks granted commands";
    } else {
      to_do += "  " + family.family + ": " + joined(family.missing) + "\n";
    }
  }
  // A command a family leaves out on purpose is not in its table as well.
  for (const auto& definition : builtin_family_definitions()) {
    for (const auto command : definition.unprovided) {
      EXPECT_EQ(std::ranges::find(definition.commands, command), definition.commands.end())
          << definition.name << " both provides and leaves out " << command;
    }
  }
  // The families still to build, each with the commands its grants name.
  if (!to_do.empty()) std::cout << "Granted commands of families not built yet:\n" << to_do;
}

TEST(GrantCoverage, EveryFamilyIsBuiltButTheTrayWhichStaysUnregistered) {
  const auto coverage = grant_coverage(builtin_family_definitions(), bridge::program_permission_tables());
  for (const char* name : {"event", "path", "window", "webview", "app", "image", "resources", "menu"}) {
    const auto family = std::ranges::find(coverage, std::string_view(name), &FamilyCoverage::family);
    ASSERT_NE(family, coverage.end()) << name;
    EXPECT_TRUE(family->built) << name;
  }
  // Granted by default, and left unregistered on purpose: its calls end in "plugin tray not found".
  EXPECT_THAT(unregistered_families, ElementsAre("tray"));
  for (const auto name : unregistered_families) {
    const auto family = std::ranges::find(coverage, name, &FamilyCoverage::family);
    ASSERT_NE(family, coverage.end()) << name;
    EXPECT_FALSE(family->built) << name;
    EXPECT_THAT(family->missing, ::testing::Not(IsEmpty())) << name;
  }
  // No grant names the channel transport's family.
  EXPECT_EQ(std::ranges::find(coverage, "__ORVIK_CHANNEL__", &FamilyCoverage::family), coverage.end());
}

// A small set of grants and families that shows each way a table and the grants can disagree.
Result<FamilyPtr> make_nothing(const FamilyServices& /*services*/) { return Failure{std::string("unused")}; }

TEST(GrantCoverage, ReportsWhatAFamilyLacksAndWhatIsNotBuilt) {
  static constexpr std::array<std::string_view, 1> main_window = {"main"};
  const std::array<bridge::GrantRecord, 6> allowed = {{
      {"plugin:menu|new", false, "", main_window, {}},
      {"plugin:window|close", false, "", main_window, {}},
      {"plugin:window|maximize", false, "", main_window, {}},
      {"plugin:window|maximize", true, "https://*.example.com/*", main_window, {}},
      {"plugin:window|title", false, "", main_window, {}},
      {"version", false, "", main_window, {}},
  }};
  const bridge::PermissionTables tables{.manifests = {}, .allowed = allowed, .denied = {}, .application_manifest = false};
  const std::array definitions = {
      FamilyDefinition{.name = "window", .commands = {"title", "close"}, .make = &make_nothing, .unprovided = {}},
      FamilyDefinition{.name = "menu", .commands = {}, .make = &make_nothing, .unprovided = {}},
  };

  const auto coverage = grant_coverage(definitions, tables);
  ASSERT_EQ(coverage.size(), 2u);  // an application command names no family
  EXPECT_EQ(coverage[0].family, "menu");
  EXPECT_FALSE(coverage[0].built);
  EXPECT_THAT(coverage[0].missing, ElementsAre("new"));
  EXPECT_EQ(coverage[1].family, "window");
  EXPECT_TRUE(coverage[1].built);
  // Granted twice, listed once.
  EXPECT_THAT(coverage[1].missing, ElementsAre("maximize"));

  // A family with no definition at all is not built either.
  const auto without_menu = grant_coverage(std::span(definitions).first(1), tables);
  EXPECT_FALSE(without_menu[0].built);
  EXPECT_THAT(without_menu[0].missing, ElementsAre("new"));
}

}  // namespace
}  // namespace orvik::services
