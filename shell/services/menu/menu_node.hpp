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
#include "platform/rules/icon_pixels.hpp"
#include "platform/menu.hpp"
#include "support/result.hpp"

namespace orvik::services::menu {

enum class Kind { menu, menu_item, predefined, submenu, check, icon };

[[nodiscard]] std::optional<Kind> kind_of(std::string_view name);
[[nodiscard]] std::string_view kind_name(Kind kind);

// The most items one native menu shows, counted in the expanded tree. The page's own tree is
// bounded by what it built, but a submenu shared at several places shows once in each: a chain
// of 40 submenus, each holding the next one twice, would expand to 2^40 native items. A menu
// past the limit is refused where it would show (and a change that would take a showing menu
// past it is refused and undone), never cut short: a truncated menu would look like success.
inline constexpr std::size_t native_item_limit = 10'000;

inline constexpr const char* unexpected_kind_text = "Unexpected menu kind";
inline constexpr const char* not_a_child_text = "This menu item is not a child of this `Menu` or `Submenu`";
inline constexpr const char* cycle_text = "Adding this submenu would create a cycle; a submenu cannot contain itself";
inline constexpr const char* too_many_items_text =
    "this menu would show more than 10000 items; a submenu placed in several menus shows once in each";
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

  // The native description of what is below this node; a node shared in several places shows in
  // each. Fails with `too_many_items_text` past `native_item_limit` items, having built no more
  // than that many.
  [[nodiscard]] Result<platform::MenuSpec> native_menu() const;

 private:
  [[nodiscard]] bool native(platform::MenuItem& item, std::size_t& budget) const;
};

}  // namespace orvik::services::menu
