#pragma once
// The menu objects page script holds: menus, submenus and items of every kind, as one tree of
// shared nodes that lives in the calling web view's resource table. An item may sit in several
// menus; a submenu may not contain itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/resource_table.hpp"
#include "platform/icon_pixels.hpp"
#include "platform/menu.hpp"
#include "support/result.hpp"

namespace orvik::services::menu {

enum class Kind { menu, menu_item, predefined, submenu, check, icon };

[[nodiscard]] std::optional<Kind> kind_of(std::string_view name);
[[nodiscard]] std::string_view kind_name(Kind kind);

inline constexpr std::size_t native_item_limit = 10'000;

inline constexpr const char* unexpected_kind_text = "Unexpected menu kind";
inline constexpr const char* not_a_child_text = "This menu item is not a child of this `Menu` or `Submenu`";
inline constexpr const char* cycle_text = "Adding this submenu would create a cycle; a submenu cannot contain itself";
inline constexpr const char* predefined_item_required_text =
    "the `item` option is required for a `Predefined` menu item";

// "menu error: {error}"
[[nodiscard]] std::string menu_error(std::string_view error);

class MenuNode final : public host::Resource {
 public:
  MenuNode(Kind of_kind, std::string item_id, std::uint64_t native_key)
      : kind(of_kind), id(std::move(item_id)), key(native_key) {}

  const Kind kind;
  const std::string id;
  const std::uint64_t key;  // what the native menu reports
  host::ResourceId rid = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<platform::Accelerator> accelerator;
  platform::PredefinedAction predefined = platform::PredefinedAction::separator;
  std::optional<platform::AboutMetadata> about;
  std::optional<platform::RgbaImage> icon;
  std::optional<std::string> native_icon;
  std::vector<std::shared_ptr<MenuNode>> children;  // "Menu" and "Submenu"

  [[nodiscard]] bool has_children() const { return kind == Kind::menu || kind == Kind::submenu; }
  // Whether `node` is this node or is found below it.
  [[nodiscard]] bool contains(const MenuNode& node) const;
  // Inserts `items` from `position` on (clamped to the end). Fails, adding nothing, when one of
  // them would make a submenu contain itself.
  Status insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items);
  Status remove(const MenuNode& item);
  // The first node with `id` below this one, depth first.
  [[nodiscard]] std::shared_ptr<MenuNode> find(std::string_view id) const;

  // The native description of what is below this node. A node shared in several places shows in
  // each; past `native_item_limit` items in all the rest is left out, so that a page sharing one
  // submenu at every level of a deep tree cannot make the native side build billions of items.
  [[nodiscard]] platform::MenuSpec native_menu() const;

 private:
  [[nodiscard]] platform::MenuItem native(std::size_t& budget) const;
};

}  // namespace orvik::services::menu
