/*
 * Keeps command families in a locked vector in registration order, initialising each with the
 * plugin setting stored under its name. Initialisation goes through CommandFamily::initialize,
 * which runs setup only until it first succeeds, so initialize_all can repeat it cheaply. Every
 * lookup, name list and script collection takes the same lock.
 */
#include "bridge/family_registry.hpp"

#include <algorithm>

namespace orvik::bridge {

namespace {
// A family with no entry in the settings gets a null value rather than a failure; the static keeps
// the returned reference valid after the call.
const boost::json::value& setting_for(const PluginSettings& settings, std::string_view name) {
  static const boost::json::value empty;
  auto found = settings.find(std::string(name));
  return found == settings.end() ? empty : found->second;
}
}  // namespace

Result<ArgumentChannel> FamilyCall::open_channel(CallbackId id) const {
  if (!caller.document || caller.channel_data == nullptr) return Failure{std::string(document_gone_text)};
  return ArgumentChannel(*caller.document, id, *caller.channel_data);
}

Status CommandFamily::initialize(const boost::json::value& setting) {
  if (set_up_) return {};
  // A failed setup leaves set_up_ false, so the next initialize runs setup again.
  if (auto status = setup(setting); !status) return status;
  set_up_ = true;
  return {};
}

Status FamilyRegistry::register_family(std::unique_ptr<CommandFamily> family,
                                       const PluginSettings& settings) {
  // Setup runs before the lock is taken; on failure the family is dropped with its unique_ptr and
  // the list is untouched.
  if (auto status = family->initialize(setting_for(settings, family->name())); !status) {
    return Failure{std::string(family->name()) + ": " + status.error()};
  }
  std::lock_guard lock(mutex_);
  std::erase_if(families_, [&](const auto& existing) { return existing->name() == family->name(); });
  families_.push_back(std::move(family));
  return {};
}

Status FamilyRegistry::initialize_all(const PluginSettings& settings) {
  std::lock_guard lock(mutex_);
  for (auto& family : families_) {
    // The first failing family stops the loop, so the families after it are not initialised.
    if (auto status = family->initialize(setting_for(settings, family->name())); !status) {
      return Failure{std::string(family->name()) + ": " + status.error()};
    }
  }
  return {};
}

bool FamilyRegistry::with_family(std::string_view name,
                                 const std::function<void(CommandFamily&)>& use) const {
  std::lock_guard lock(mutex_);
  auto found = std::ranges::find_if(families_, [&](const auto& family) { return family->name() == name; });
  if (found == families_.end()) return false;
  use(**found);
  return true;
}

std::vector<std::string> FamilyRegistry::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& family : families_) result.emplace_back(family->name());
  return result;
}

std::vector<std::string> FamilyRegistry::initialization_scripts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> scripts;
  for (const auto& family : families_) {
    if (auto script = family->initialization_script()) scripts.push_back(std::move(*script));
  }
  return scripts;
}

}  // namespace orvik::bridge
