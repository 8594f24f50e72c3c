#include "services/menu/menu_node.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace orvik::services::menu {

namespace {

constexpr std::array<std::pair<std::string_view, Kind>, 6> kind_names{{
    {"Menu", Kind::menu},
    {"MenuItem", Kind::menu_item},
    {"Predefined", Kind::predefined},
    {"Submenu", Kind::submenu},
    {"Check", Kind::check},
    {"Icon", Kind::icon},
}};

}  // namespace

std::optional<Kind> kind_of(std::string_view name) {
  for (const auto& [text, kind] : kind_names) {
    if (text == name) return kind;
  }
  return std::nullopt;
}

std::string_view kind_name(Kind kind) {
  for (const auto& [text, named] : kind_names) {
    if (named == kind) return text;
  }
  return {};
}

std::string menu_error(std::string_view error) { return "menu error: " + std::string(error); }

bool MenuNode::contains(const MenuNode& node) const {
  if (this == &node) return true;
  return std::ranges::any_of(children, [&node](const auto& child) { return child->contains(node); });
}

Status MenuNode::insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items) {
  for (const auto& item : items) {
    if (item->has_children() && item->contains(*this)) return Failure{menu_error(cycle_text)};
  }
  position = std::min(position, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  return {};
}

Status MenuNode::remove(const MenuNode& item) {
  auto found = std::ranges::find_if(children, [&item](const auto& child) { return child.get() == &item; });
  if (found == children.end()) return Failure{menu_error(not_a_child_text)};
  children.erase(found);
  return {};
}

std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted) const {
  for (const auto& child : children) {
    if (child->id == wanted) return child;
    if (auto below = child->find(wanted)) return below;
  }
  return nullptr;
}

platform::MenuItem MenuNode::native(std::size_t& budget) const {
  platform::MenuItem item;
  item.key = key;
  switch (kind) {
    case Kind::menu:
    case Kind::submenu: item.kind = platform::MenuItemKind::submenu; break;
    case Kind::menu_item: item.kind = platform::MenuItemKind::normal; break;
    case Kind::predefined: item.kind = platform::MenuItemKind::predefined; break;
    case Kind::check: item.kind = platform::MenuItemKind::check; break;
    case Kind::icon: item.kind = platform::MenuItemKind::icon; break;
  }
  item.text = text;
  item.enabled = enabled;
  item.checked = checked;
  item.accelerator = accelerator;
  item.predefined = predefined;
  item.about = about;
  for (const auto& child : children) {
    if (budget == 0) break;
    --budget;
    item.items.push_back(child->native(budget));
  }
  return item;
}

platform::MenuSpec MenuNode::native_menu() const {
  std::size_t budget = native_item_limit;
  return {native(budget).items};
}

}  // namespace orvik::services::menu
