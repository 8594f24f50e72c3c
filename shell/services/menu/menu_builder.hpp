#pragma once
// What the `menu` family's commands work with: the family's services, the caller's menu objects,
// the builder that makes objects from an item list, and the texts replies give for them.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/command_family.hpp"
#include "host/resource_table.hpp"
#include "services/family_services.hpp"
#include "services/menu/item_options.hpp"
#include "services/menu/menu_arguments.hpp"
#include "services/menu/menu_node.hpp"
#include "services/menu/menu_state.hpp"
#include "support/result.hpp"
#include "web/document.hpp"

namespace orvik::services::menu {

using bridge::FamilyCall;

// What every command works with: the shell's services and the family's own state.
struct MenuServices {
  FamilyServices shell;
  std::shared_ptr<MenuState> state;
};

// The resource table of the calling web view, where its menu objects live.
std::shared_ptr<host::ResourceTable> caller_table(const MenuServices& services, const FamilyCall& call);

// The object `rid` names in `table`, when it is of `kind`.
Result<std::shared_ptr<MenuNode>> node_of(const host::ResourceTable& table, host::ResourceId rid, Kind kind);

// The object `target` names, when its kind is one of `served`.
Result<std::shared_ptr<MenuNode>> target_node(const MenuServices& services, const FamilyCall& call,
                                              const Target& target, std::initializer_list<Kind> served);

// The kinds that hold items.
inline constexpr std::initializer_list<Kind> menus = {Kind::menu, Kind::submenu};

// `text` as a JSON string.
std::string json_text(std::string_view text);

// What a reply says of an object: [rid, id], and [rid, id, kind].
std::string handle_of(const MenuNode& node);

std::string description_of(const MenuNode& node);

// Sets a node's icon: a native icon's name, or an image (an image resource or pixels).
Status apply_icon(MenuNode& node, const boost::json::value& icon, const host::ResourceTable& table);

// Creates the objects an item list describes and finds the ones it names.
class Builder {
 public:
  Builder(const MenuServices& services, const FamilyCall& call)
      : services_(services), call_(call), table_(caller_table(services, call)) {}

  Result<std::shared_ptr<MenuNode>> create(const ItemOptions& options, std::optional<bridge::CallbackId> handler);

  Result<std::vector<std::shared_ptr<MenuNode>>> resolve(const std::vector<ItemElement>& elements);

  const host::ResourceTable& table() const { return *table_; }

 private:
  const MenuServices& services_;
  const FamilyCall& call_;
  std::shared_ptr<host::ResourceTable> table_;
};

// The window `label` names; none: the caller's.
Result<web::WindowId> window_of(const MenuServices& services, const FamilyCall& call,
                                const std::optional<std::string>& label);

}  // namespace orvik::services::menu
