/*
 * Carries out each command of the menu family on the calling web view's tree of MenuNode objects
 * and on the MenuState shared by one family instance. A handler first resolves its node with
 * target_node or node_of, which also limits the kinds it accepts, and refuses the call when that
 * lookup fails. It then reads or changes the node. Commands that change a tree end in shown, which
 * rebuilds the native menus that show; new trees come from Builder. The table at the end runs
 * every command on the UI thread, and family() gives each family instance its own MenuState.
 */
#include "services/menu/menu_family.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>

#include "bridge/channel_ref.hpp"
#include "bridge/table_family.hpp"
#include "services/image/image_resource.hpp"
#include "services/menu/accelerator.hpp"
#include "services/menu/item_options.hpp"
#include "services/menu/menu_arguments.hpp"
#include "services/menu/menu_builder.hpp"
#include "services/menu/menu_state.hpp"

namespace orvik::services::menu {

namespace {

using bridge::CommandFailure;
using bridge::CommandResult;
using bridge::RunsOn;

// Nearly every error here leaves as a refusal carrying its text as given; only the window lookups
// in popup and set_as_window_menu answer with runtime_failure instead.
Failure<CommandFailure> refusal(std::string text) { return Failure{CommandFailure::refusal(std::move(text))}; }

// Shows a change wherever the changed objects show; null.
CommandResult shown(const MenuServices& services) {
  // A failed refresh changed no native menu, but a node change the caller has already made stays
  // in the tree unless the caller takes it back, as add_items does.
  if (auto refreshed = services.state->refresh(); !refreshed) return refusal(menu_error(refreshed.error()));
  return bridge::json_result("null");
}

// Builder turns the options, and the optional handler channel, into a node in the caller's table;
// the answer is that node's handle.
CommandResult make_new(const MenuServices& services, const NewArguments& args, const FamilyCall& call) {
  Builder builder(services, call);
  auto node = builder.create(args.options, args.handler);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result(handle_of(**node));
}

// Builds a fixed template in one Builder pass: File, Edit, Window and Help submenus of predefined
// items, with the About item filled from the application facts.
CommandResult create_default(const MenuServices& services, const bridge::NoArguments&, const FamilyCall& call) {
  using platform::PredefinedAction;
  const AppFacts& app = services.shell.app;
  // Each helper allocates mutable options, fills them, then hands them on as shared const options
  // inside an ItemElement.
  auto predefined = [](PredefinedAction action) {
    auto options = std::make_shared<ItemOptions>();
    options->kind = Kind::predefined;
    options->predefined = action;
    return ItemElement{std::shared_ptr<const ItemOptions>(options)};
  };
  auto submenu = [](std::string text, std::optional<std::string> id, std::vector<ItemElement> items) {
    auto options = std::make_shared<ItemOptions>();
    options->kind = Kind::submenu;
    options->text = std::move(text);
    options->id = std::move(id);
    options->items = std::move(items);
    return ItemElement{std::shared_ptr<const ItemOptions>(options)};
  };
  // About is built outside the helpers because it also needs its AboutMetadata filled in.
  auto about = std::make_shared<ItemOptions>();
  about->kind = Kind::predefined;
  about->predefined = PredefinedAction::about;
  about->about.emplace();
  about->about->name = app.product_name;
  about->about->version = app.version;
  // Empty authors or an empty description leave those fields unset rather than setting them to
  // empty values.
  if (!app.authors.empty()) about->about->authors = {app.authors};
  if (!app.description.empty()) about->about->comments = app.description;

  ItemOptions menu;
  menu.kind = Kind::menu;
  // Only Window and Help get fixed ids, so get() can find them by those ids later; File and Edit
  // pass no id.
  menu.items = {
      submenu("File", std::nullopt, {predefined(PredefinedAction::close_window), predefined(PredefinedAction::quit)}),
      submenu("Edit", std::nullopt,
              {predefined(PredefinedAction::undo), predefined(PredefinedAction::redo),
               predefined(PredefinedAction::separator), predefined(PredefinedAction::cut),
               predefined(PredefinedAction::copy), predefined(PredefinedAction::paste),
               predefined(PredefinedAction::select_all)}),
      submenu("Window", "__orvik_window_menu__",
              {predefined(PredefinedAction::minimize), predefined(PredefinedAction::maximize),
               predefined(PredefinedAction::close_window)}),
      submenu("Help", "__orvik_help_menu__", {ItemElement{std::shared_ptr<const ItemOptions>(about)}}),
  };
  Builder builder(services, call);
  // No handler channel is given, so activating an item of the default menu sends nothing to the
  // page.
  auto node = builder.create(menu, std::nullopt);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result(handle_of(**node));
}

// Shared by append, prepend and insert: a missing position means the end, and any position is
// clamped to the child count. If the grown menu cannot show, the added items are erased again, so
// the tree is left as it was.
CommandResult add_items(const MenuServices& services, const ItemsArguments& args, const FamilyCall& call,
                        std::optional<std::size_t> position) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
  Builder builder(services, call);
  auto items = builder.resolve(args.items);
  if (!items) return refusal(std::move(items).error());
  auto& children = (*menu)->children;
  // With 3 children, position 7 gives at = 3 and nullopt also gives 3, while position 0 gives 0.
  const std::size_t at = std::min(position.value_or(children.size()), children.size());
  // Insert refuses the whole list, adding nothing, when any item would make a submenu contain
  // itself.
  if (auto added = (*menu)->insert(at, *items); !added) return refusal(added.error());
  auto result = shown(services);
  if (!result) {
    // Too large to show: the menu stays as it was.
    const auto first = children.begin() + static_cast<std::ptrdiff_t>(at);
    // MenuNode::insert clamps the position the same way, so the added block starts exactly at `at`
    // and spans items->size() entries. The vector is reached through a reference, so no iterator
    // from before the insert is reused.
    children.erase(first, first + static_cast<std::ptrdiff_t>(items->size()));
  }
  return result;
}

CommandResult append(const MenuServices& services, const ItemsArguments& args, const FamilyCall& call) {
  return add_items(services, args, call, std::nullopt);
}

CommandResult prepend(const MenuServices& services, const ItemsArguments& args, const FamilyCall& call) {
  return add_items(services, args, call, 0);
}

CommandResult insert(const MenuServices& services, const InsertArguments& args, const FamilyCall& call) {
  return add_items(services, args, call, args.position);
}

// The item is looked up by rid and kind in the caller's table. Only a direct child is removed, and
// if it sits in this menu twice, only its first place goes.
CommandResult remove(const MenuServices& services, const RemoveArguments& args, const FamilyCall& call) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
  auto item = node_of(*caller_table(services, call), args.item.rid, args.item.kind);
  if (!item) return refusal(std::move(item).error());
  if (auto removed = (*menu)->remove(**item); !removed) return refusal(removed.error());
  return shown(services);
}

CommandResult remove_at(const MenuServices& services, const PositionArguments& args, const FamilyCall& call) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
  auto& children = (*menu)->children;
  // A position past the end answers null rather than refusing.
  if (args.position >= children.size()) return bridge::json_result("null");
  // Copying the shared pointer keeps the node alive after the erase, so it can still be described
  // in the answer.
  auto removed = children[args.position];
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(args.position));
  if (auto result = shown(services); !result) return result;
  return bridge::json_result(description_of(*removed));
}

CommandResult items(const MenuServices& services, const Target& target, const FamilyCall& call) {
  auto menu = target_node(services, call, target, menus);
  if (!menu) return refusal(std::move(menu).error());
  std::string list = "[";
  // Builds the JSON array by hand. A comma goes before an entry only once something follows the
  // "[": the first child sees size 1 and gets none, and later children see more and get one.
  for (const auto& child : (*menu)->children) list += (list.size() > 1 ? "," : "") + description_of(*child);
  return bridge::json_result(list + "]");
}

CommandResult get(const MenuServices& services, const GetArguments& args, const FamilyCall& call) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
  // The search is depth first and returns the first node with that id below this menu, or null
  // when none has it.
  auto found = (*menu)->find(args.id);
  return bridge::json_result(found ? description_of(*found) : "null");
}

CommandResult popup(const MenuServices& services, const PopupArguments& args, const FamilyCall& call) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
  auto window = window_of(services, call, args.window);
  if (!window) return bridge::runtime_failure(std::move(window).error());
  std::optional<web::Position> at;
  if (args.at) {
    // Physical coordinates are converted using the window's scale factor; logical ones pass
    // through with a factor of 1.0.
    const bool physical = std::holds_alternative<window::PhysicalPosition>(*args.at);
    at = window::logical_position(*args.at, physical ? services.shell.platform.window(*window)->scale_factor() : 1.0);
  }
  if (auto shown = services.state->popup(*menu, *window, at); !shown) return refusal(menu_error(shown.error()));
  return bridge::json_result("null");
}

CommandResult set_as_app_menu(const MenuServices& services, const RidOnly& args, const FamilyCall& call) {
  // Only a node of Kind::menu can become the application menu; submenus and items are refused.
  auto menu = node_of(*caller_table(services, call), args.rid, Kind::menu);
  if (!menu) return refusal(std::move(menu).error());
  auto previous = services.state->set_app_menu(*menu);
  if (!previous) return refusal(menu_error(previous.error()));
  // Answers the handle of the menu this one replaced, or null when no menu was set before.
  return bridge::json_result(*previous ? handle_of(**previous) : "null");
}

CommandResult set_as_window_menu(const MenuServices& services, const WindowMenuArguments& args, const FamilyCall& call) {
  auto menu = node_of(*caller_table(services, call), args.rid, Kind::menu);
  if (!menu) return refusal(std::move(menu).error());
  auto window = window_of(services, call, args.window);
  if (!window) return bridge::runtime_failure(std::move(window).error());
  auto previous = services.state->set_window_menu(*window, *menu);
  if (!previous) return refusal(menu_error(previous.error()));
  return bridge::json_result(*previous ? handle_of(**previous) : "null");
}

// The menu kind has no label, so it is left out of labelled; switchable also leaves out predefined
// items, so they can be neither enabled nor disabled here.
constexpr std::initializer_list<Kind> labelled = {Kind::menu_item, Kind::predefined, Kind::submenu, Kind::check,
                                                  Kind::icon};
constexpr std::initializer_list<Kind> switchable = {Kind::menu_item, Kind::check, Kind::icon, Kind::submenu};

CommandResult text(const MenuServices& services, const Target& target, const FamilyCall& call) {
  auto node = target_node(services, call, target, labelled);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result(json_text((*node)->text));
}

CommandResult set_text(const MenuServices& services, const SetTextArguments& args, const FamilyCall& call) {
  auto node = target_node(services, call, args.target, labelled);
  if (!node) return refusal(std::move(node).error());
  (*node)->text = args.value;
  return shown(services);
}

CommandResult is_enabled(const MenuServices& services, const Target& target, const FamilyCall& call) {
  auto node = target_node(services, call, target, switchable);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result((*node)->enabled ? "true" : "false");
}

CommandResult set_enabled(const MenuServices& services, const SetEnabledArguments& args, const FamilyCall& call) {
  auto node = target_node(services, call, args.target, switchable);
  if (!node) return refusal(std::move(node).error());
  (*node)->enabled = args.value;
  return shown(services);
}

CommandResult set_accelerator(const MenuServices& services, const SetAcceleratorArguments& args,
                              const FamilyCall& call) {
  // Only plain, check and icon items take accelerators; submenus and predefined items are refused.
  auto node = target_node(services, call, args.target, {Kind::menu_item, Kind::check, Kind::icon});
  if (!node) return refusal(std::move(node).error());
  std::optional<platform::Accelerator> accelerator;
  // An absent accelerator clears the one set before. A string that fails to parse refuses the call
  // before the node is touched.
  if (args.accelerator) {
    auto parsed = parse_accelerator(*args.accelerator);
    if (!parsed) return refusal(menu_error(parsed.error()));
    accelerator = std::move(*parsed);
  }
  (*node)->accelerator = std::move(accelerator);
  return shown(services);
}

CommandResult is_checked(const MenuServices& services, const RidOnly& args, const FamilyCall& call) {
  // Looked up directly by rid, and only a check item is accepted.
  auto node = node_of(*caller_table(services, call), args.rid, Kind::check);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result((*node)->checked ? "true" : "false");
}

CommandResult set_checked(const MenuServices& services, const SetCheckedArguments& args, const FamilyCall& call) {
  auto node = node_of(*caller_table(services, call), args.rid, Kind::check);
  if (!node) return refusal(std::move(node).error());
  (*node)->checked = args.checked;
  return shown(services);
}

CommandResult set_icon(const MenuServices& services, const SetIconArguments& args, const FamilyCall& call) {
  auto node = target_node(services, call, args.target, {Kind::icon, Kind::submenu});
  if (!node) return refusal(std::move(node).error());
  if (args.icon) {
    // The icon is resolved against the caller's table, so it may name an image resource held
    // there.
    if (auto applied = apply_icon(**node, *args.icon, *caller_table(services, call)); !applied) {
      return refusal(applied.error());
    }
  } else {
    (*node)->icon.reset();
    (*node)->native_icon.reset();
  }
  return shown(services);
}

// The application menu's Window and Help roles of another platform.
CommandResult no_effect(const MenuServices&, const bridge::NoArguments&, const FamilyCall&) {
  // Answers null and leaves all menu state untouched; it serves both of the nsapp commands in the
  // table.
  return bridge::json_result("null");
}

// Menus are native objects of the UI thread: every command runs there.
constexpr std::array table = {
    bridge::command<&make_new>("new", RunsOn::ui_thread),
    bridge::command<&append>("append", RunsOn::ui_thread),
    bridge::command<&prepend>("prepend", RunsOn::ui_thread),
    bridge::command<&insert>("insert", RunsOn::ui_thread),
    bridge::command<&remove>("remove", RunsOn::ui_thread),
    bridge::command<&remove_at>("remove_at", RunsOn::ui_thread),
    bridge::command<&items>("items", RunsOn::ui_thread),
    bridge::command<&get>("get", RunsOn::ui_thread),
    bridge::command<&popup>("popup", RunsOn::ui_thread),
    bridge::command<&create_default>("create_default", RunsOn::ui_thread),
    bridge::command<&set_as_app_menu>("set_as_app_menu", RunsOn::ui_thread),
    bridge::command<&set_as_window_menu>("set_as_window_menu", RunsOn::ui_thread),
    bridge::command<&text>("text", RunsOn::ui_thread),
    bridge::command<&set_text>("set_text", RunsOn::ui_thread),
    bridge::command<&is_enabled>("is_enabled", RunsOn::ui_thread),
    bridge::command<&set_enabled>("set_enabled", RunsOn::ui_thread),
    bridge::command<&set_accelerator>("set_accelerator", RunsOn::ui_thread),
    bridge::command<&no_effect>("set_as_windows_menu_for_nsapp", RunsOn::ui_thread),
    bridge::command<&no_effect>("set_as_help_menu_for_nsapp", RunsOn::ui_thread),
    bridge::command<&is_checked>("is_checked", RunsOn::ui_thread),
    bridge::command<&set_checked>("set_checked", RunsOn::ui_thread),
    bridge::command<&set_icon>("set_icon", RunsOn::ui_thread),
};

}  // namespace

// The definition is built once, on first call. Its factory lambda runs once for each family made
// from it.
const FamilyDefinition& family() {
  // Each family made has its own menu state.
  static const FamilyDefinition definition =
      table_family("menu", std::span<const bridge::CommandSpec<MenuServices>>(table), [](const FamilyServices& services) {
        // The new MenuState registers itself with the host registry at once, so windows opened
        // later receive the application menu.
        return MenuServices{services, std::make_shared<MenuState>(services.platform, services.host)};
      });
  return definition;
}

}  // namespace orvik::services::menu
