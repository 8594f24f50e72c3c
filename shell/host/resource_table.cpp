/*
 * Keeps a lock-guarded map from random 32-bit ids to shared objects. insert draws ids from the
 * injected random fill until one is free, and remove and find look them up under the same lock.
 */
#include "host/resource_table.hpp"

#include <array>
#include <cstring>

namespace orvik::host {

std::string invalid_resource_text(ResourceId rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

ResourceId ResourceTable::insert(std::shared_ptr<Resource> object) {
  std::lock_guard lock(mutex_);
  for (;;) {
    std::array<std::uint8_t, sizeof(ResourceId)> bytes{};
    random_(bytes);
    ResourceId rid = 0;
    std::memcpy(&rid, bytes.data(), bytes.size());
    // The draw is repeated while the id is taken, so an existing entry is never replaced.
    if (objects_.contains(rid)) continue;
    objects_.emplace(rid, std::move(object));
    return rid;
  }
}

std::shared_ptr<Resource> ResourceTable::remove(ResourceId rid) {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(rid);
  if (found == objects_.end()) return nullptr;
  // The object is moved out before the erase, so the table's hold passes to the caller.
  auto object = std::move(found->second);
  objects_.erase(found);
  return object;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return objects_.size();
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto found = objects_.find(rid);
  // A copy of the pointer is returned, so the object stays alive for the caller even if its id is
  // removed afterwards.
  return found == objects_.end() ? nullptr : found->second;
}

}  // namespace orvik::host
