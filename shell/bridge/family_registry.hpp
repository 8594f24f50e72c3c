#pragma once
// The ordered family registry. Registration initialises a family with its plugin setting and
// appends it; a family already registered under the same name is removed, so the newer wins.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/command_family.hpp"

namespace orvik::bridge {

using PluginSettings = std::map<std::string, boost::json::value>;

class FamilyRegistry {
 public:
  // Fails with the family's setup error; the registry is then unchanged.
  Status register_family(std::unique_ptr<CommandFamily> family, const PluginSettings& settings);
  // Initialises every family once more, in registry order (setup does not run again).
  Status initialize_all(const PluginSettings& settings);

  // Runs `use` with the first family of that name while the registry's lock is held; false when
  // there is none. `use` must not call back into the registry.
  bool with_family(std::string_view name, const std::function<void(CommandFamily&)>& use) const;

  std::vector<std::string> names() const;
  // The families' initialization scripts, in registry order.
  std::vector<std::string> initialization_scripts() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<CommandFamily>> families_;
};

}  // namespace orvik::bridge
