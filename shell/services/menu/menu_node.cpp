/*
 * Maps kind names to Kind and back, and carries out MenuNode's tree operations: a cycle check
 * before insertion, removal of a direct child, search by id, and conversion to a platform
 * MenuSpec. The search and the cycle check visit a shared subtree only once, using a seen set. The
 * native conversion expands a shared subtree at every place it appears, which is why that walk
 * draws on a budget of native_item_limit items.
 */
#include "services/menu/menu_node.hpp"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>
#include <vector>

namespace orvik::services::menu {

namespace {

// kind_of and kind_name both scan this table in a straight line; an unknown name gives nullopt.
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
  // Each of the six kinds is in the table, so this empty answer is never reached.
  return {};
}

std::string menu_error(std::string_view error) { return "menu error: " + std::string(error); }

// A submenu shared at several places is looked into once: walking every place it shows would
// take time exponential in the depth of a tree that shares one submenu at every level.
bool MenuNode::contains(const MenuNode& node) const {
  std::unordered_set<const MenuNode*> seen;
  std::vector<const MenuNode*> pending{this};
  while (!pending.empty()) {
    const MenuNode* next = pending.back();
    pending.pop_back();
    if (next == &node) return true;
    // A node reached a second time through another parent is not expanded again. A submenu sharing
    // one child at every level of a depth-40 chain is therefore walked about 40 times, not 2^40.
    if (!seen.insert(next).second) continue;
    for (const auto& child : next->children) pending.push_back(child.get());
  }
  return false;
}

Status MenuNode::insert(std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items) {
  for (const auto& item : items) {
    // Only a menu or submenu can hold this node, so plain items skip the check. Inserting a node
    // into itself fails at once, since contains matches the start node. All items are checked
    // before any is inserted.
    if (item->has_children() && item->contains(*this)) return Failure{menu_error(cycle_text)};
  }
  // With 2 children, a position of 5 becomes 2, which appends.
  position = std::min(position, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  return {};
}

Status MenuNode::remove(const MenuNode& item) {
  // Nodes are matched by address, not by id, and only the first place a node holds is removed.
  auto found = std::ranges::find_if(children, [&item](const auto& child) { return child.get() == &item; });
  if (found == children.end()) return Failure{menu_error(not_a_child_text)};
  children.erase(found);
  return {};
}

namespace {

// Depth first, in menu order; a node already searched (with all below it) is not searched again.
std::shared_ptr<MenuNode> find_below(const MenuNode& node, std::string_view wanted,
                                     std::unordered_set<const MenuNode*>& seen) {
  for (const auto& child : node.children) {
    // The id is tested before the seen check, but the children of an already-seen node are not
    // searched a second time.
    if (child->id == wanted) return child;
    if (!seen.insert(child.get()).second) continue;
    if (auto below = find_below(*child, wanted, seen)) return below;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<MenuNode> MenuNode::find(std::string_view wanted) const {
  std::unordered_set<const MenuNode*> seen;
  return find_below(*this, wanted, seen);
}

// Fills `item` from this node; false when the budget ran out on the way.
bool MenuNode::native(platform::MenuItem& item, std::size_t& budget) const {
  // The key is what the native menu reports on activation; MenuState maps it back to the node.
  item.key = key;
  switch (kind) {
    // Both a top-level menu and a submenu become native submenus.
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
  item.icon = icon;
  item.predefined = predefined;
  item.about = about;
  // The reserve is capped by the remaining budget, so a wide node cannot allocate past the limit.
  item.items.reserve(std::min(children.size(), budget));
  for (const auto& child : children) {
    // Each child in the expanded tree costs one unit of budget before its own subtree is built.
    // With 10,000 units, the 10,001st item fails the whole build.
    if (budget == 0) return false;
    --budget;
    if (!child->native(item.items.emplace_back(), budget)) return false;
  }
  return true;
}

Result<platform::MenuSpec> MenuNode::native_menu() const {
  std::size_t budget = native_item_limit;
  platform::MenuItem root;
  // Only the root's children are kept: the root stands for the menu itself, not for an item in it.
  if (!native(root, budget)) return Failure{std::string(too_many_items_text)};
  return platform::MenuSpec{std::move(root.items)};
}

}  // namespace orvik::services::menu
