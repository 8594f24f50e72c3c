#include "services/builtin_families.hpp"

#include "content/initialization_scripts.hpp"
#include "services/event_family.hpp"
#include "services/script_family.hpp"

namespace orvik::services {

Families builtin_families(const platform::Flavour& flavour) {
  Families families;
  families.push_back(std::make_unique<ScriptFamily>("path", content::path_plugin_script(flavour)));
  families.push_back(std::make_unique<EventFamily>());
  families.push_back(std::make_unique<ScriptFamily>("window", content::window_plugin_script(flavour)));
  return families;
}

}  // namespace orvik::services
