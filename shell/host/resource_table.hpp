#pragma once
// Native objects handed to page script, held by number.
//
// A table maps resource ids to objects. Ids are drawn from the system's random source, so a page
// cannot guess another page's objects from its own, and are redrawn until free. Reading an id
// checks that it is there and holds the expected kind of object; either way the page hears the
// same text.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "support/random.hpp"
#include "support/result.hpp"

namespace orvik::host {

using ResourceId = std::uint32_t;

// What a table holds. Objects are shared: a menu may be a window's menu bar while it is also in a
// table, and closing its id drops only the table's hold.
class Resource {
 public:
  virtual ~Resource() = default;
};

// "The resource id {rid} is invalid."
[[nodiscard]] std::string invalid_resource_text(ResourceId rid);

class ResourceTable {
 public:
  explicit ResourceTable(RandomFill random) : random_(std::move(random)) {}

  // Inserts `object` under a fresh id.
  ResourceId insert(std::shared_ptr<Resource> object);

  // The object under `rid` when it is of kind `T`.
  template <class T>
  [[nodiscard]] Result<std::shared_ptr<T>> get(ResourceId rid) const {
    auto typed = std::dynamic_pointer_cast<T>(find(rid));
    if (!typed) return Failure{invalid_resource_text(rid)};
    return typed;
  }

  // Removes `rid` and hands back the object (the caller decides where the last hold goes);
  // nothing when the table has no such id.
  std::shared_ptr<Resource> remove(ResourceId rid);

  [[nodiscard]] std::size_t size() const;

 private:
  [[nodiscard]] std::shared_ptr<Resource> find(ResourceId rid) const;

  RandomFill random_;
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> objects_;
};

}  // namespace orvik::host
