/*
 * Builds the built-in command families: a fixed list of definitions in page-script injection
 * order, and a function that makes each family from the shared services.
 */
#include "services/builtin_families.hpp"

#include <array>

#include "services/app/app_family.hpp"
#include "services/event/event_family.hpp"
#include "services/image/image_family.hpp"
#include "services/menu/menu_family.hpp"
#include "services/resources/resources_family.hpp"
#include "services/path/path_family.hpp"
#include "services/webview/webview_family.hpp"
#include "services/window/window_family.hpp"
#include "support/try.hpp"

namespace orvik::services {

std::span<const FamilyDefinition> builtin_family_definitions() {
  // Built once on first call and kept for the program's life, so the returned span stays valid.
  static const std::array definitions = {path::family(), event::family(),     window::family(), webview::family(),
                                         app::family(),  resources::family(), image::family(),  menu::family()};
  return definitions;
}

Result<Families> builtin_families(const FamilyServices& services) {
  Families families;
  for (const auto& definition : builtin_family_definitions()) {
    // On the first failure the macro returns it, and the families already made are destroyed with
    // the local vector.
    auto family = ORVIK_TRY(definition.make(services));
    families.push_back(std::move(family));
  }
  return families;
}

}  // namespace orvik::services
