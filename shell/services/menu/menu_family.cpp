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
#include "services/menu/menu_state.hpp"
#include "services/window/window_arguments.hpp"

namespace orvik::services::menu {

namespace {

using bridge::CommandArguments;
using bridge::CommandFailure;
using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;

// What every command works with: the shell's services and the family's own state.
struct MenuServices {
  FamilyServices shell;
  std::shared_ptr<MenuState> state;
};

Failure<CommandFailure> refusal(std::string text) { return Failure{CommandFailure::refusal(std::move(text))}; }

// ---- reading arguments ----

Result<Kind> decode_kind(const boost::json::value& value) {
  if (!value.is_string()) return Failure{bridge::invalid_type_message(value, "a string")};
  const auto kind = kind_of(value.get_string());
  if (!kind) {
    return Failure{"unknown variant `" + std::string(value.get_string()) +
                   "`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`"};
  }
  return *kind;
}

Result<std::size_t> decode_index(const boost::json::value& value) {
  auto index = bridge::decode_u64(value);
  if (!index) return Failure{std::move(index).error()};
  return static_cast<std::size_t>(*index);
}

// { rid, kind }: the object a command works on.
struct Target {
  host::ResourceId rid;
  Kind kind;
  static Result<Target> decode(const CommandArguments& arguments) {
    auto rid = arguments.required("rid", bridge::decode_u32);
    if (!rid) return Failure{std::move(rid).error()};
    auto kind = arguments.required("kind", decode_kind);
    if (!kind) return Failure{std::move(kind).error()};
    return Target{*rid, *kind};
  }
};

struct RidOnly {
  host::ResourceId rid;
  static Result<RidOnly> decode(const CommandArguments& arguments) {
    auto rid = arguments.required("rid", bridge::decode_u32);
    if (!rid) return Failure{std::move(rid).error()};
    return RidOnly{*rid};
  }
};

Result<std::vector<ItemElement>> read_items(const CommandArguments& arguments) {
  auto items = arguments.required("items", bridge::decode_json);
  if (!items) return Failure{std::move(items).error()};
  auto list = decode_item_list(*items);
  if (!list) return Failure{list.error().whole ? list.error().text : arguments.invalid("items", list.error().text)};
  return std::move(*list);
}

struct NewArguments {
  Kind kind;
  ItemOptions options;
  std::optional<bridge::CallbackId> handler;
  static Result<NewArguments> decode(const CommandArguments& arguments) {
    auto kind = arguments.required("kind", decode_kind);
    if (!kind) return Failure{std::move(kind).error()};
    auto raw = arguments.optional("options", bridge::decode_json);
    if (!raw) return Failure{std::move(raw).error()};
    auto options = decode_item_options(raw->value_or(boost::json::object{}), *kind);
    if (!options) {
      return Failure{options.error().whole ? options.error().text : arguments.invalid("options", options.error().text)};
    }
    auto handler = arguments.optional("handler", bridge::decode_channel_ref);
    if (!handler) return Failure{std::move(handler).error()};
    return NewArguments{*kind, std::move(*options), *handler};
  }
};

struct ItemsArguments {
  Target target;
  std::vector<ItemElement> items;
  std::size_t position = 0;
  static Result<ItemsArguments> decode_at(const CommandArguments& arguments, bool with_position) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto items = read_items(arguments);
    if (!items) return Failure{std::move(items).error()};
    std::size_t position = 0;
    if (with_position) {
      auto at = arguments.required("position", decode_index);
      if (!at) return Failure{std::move(at).error()};
      position = *at;
    }
    return ItemsArguments{*target, std::move(*items), position};
  }
  static Result<ItemsArguments> decode(const CommandArguments& arguments) { return decode_at(arguments, false); }
};

struct InsertArguments : ItemsArguments {
  static Result<InsertArguments> decode(const CommandArguments& arguments) {
    auto decoded = decode_at(arguments, true);
    if (!decoded) return Failure{std::move(decoded).error()};
    return InsertArguments{std::move(*decoded)};
  }
};

struct RemoveArguments {
  Target target;
  ItemReference item;
  static Result<RemoveArguments> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto item = arguments.required("item", decode_item_reference);
    if (!item) return Failure{std::move(item).error()};
    return RemoveArguments{*target, *item};
  }
};

struct PositionArguments {
  Target target;
  std::size_t position;
  static Result<PositionArguments> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto position = arguments.required("position", decode_index);
    if (!position) return Failure{std::move(position).error()};
    return PositionArguments{*target, *position};
  }
};

struct GetArguments {
  Target target;
  std::string id;
  static Result<GetArguments> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto id = arguments.required("id", bridge::decode_string);
    if (!id) return Failure{std::move(id).error()};
    return GetArguments{*target, std::move(*id)};
  }
};

struct PopupArguments {
  Target target;
  std::optional<std::string> window;
  // Checked as the window family checks a window's position: a number the page sends never
  // reaches the toolkit unless it fits.
  std::optional<window::PositionValue> at;
  static Result<PopupArguments> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto window = arguments.optional("window", bridge::decode_string);
    if (!window) return Failure{std::move(window).error()};
    auto at = arguments.optional("at", window::decode_position);
    if (!at) return Failure{std::move(at).error()};
    return PopupArguments{*target, std::move(*window), *at};
  }
};

struct WindowMenuArguments {
  host::ResourceId rid;
  std::optional<std::string> window;
  static Result<WindowMenuArguments> decode(const CommandArguments& arguments) {
    auto rid = arguments.required("rid", bridge::decode_u32);
    if (!rid) return Failure{std::move(rid).error()};
    auto window = arguments.optional("window", bridge::decode_string);
    if (!window) return Failure{std::move(window).error()};
    return WindowMenuArguments{*rid, std::move(*window)};
  }
};

template <class T, auto Decode, const char* Key>
struct TargetWith {
  Target target;
  T value;
  static Result<TargetWith> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto value = arguments.required(Key, Decode);
    if (!value) return Failure{std::move(value).error()};
    return TargetWith{*target, std::move(*value)};
  }
};

constexpr char text_key[] = "text";
constexpr char enabled_key[] = "enabled";
using SetTextArguments = TargetWith<std::string, bridge::decode_string, text_key>;
using SetEnabledArguments = TargetWith<bool, bridge::decode_bool, enabled_key>;

struct SetCheckedArguments {
  host::ResourceId rid;
  bool checked;
  static Result<SetCheckedArguments> decode(const CommandArguments& arguments) {
    auto rid = arguments.required("rid", bridge::decode_u32);
    if (!rid) return Failure{std::move(rid).error()};
    auto checked = arguments.required("checked", bridge::decode_bool);
    if (!checked) return Failure{std::move(checked).error()};
    return SetCheckedArguments{*rid, *checked};
  }
};

struct SetAcceleratorArguments {
  Target target;
  std::optional<std::string> accelerator;
  static Result<SetAcceleratorArguments> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto accelerator = arguments.optional("accelerator", bridge::decode_string);
    if (!accelerator) return Failure{std::move(accelerator).error()};
    return SetAcceleratorArguments{*target, std::move(*accelerator)};
  }
};

struct SetIconArguments {
  Target target;
  std::optional<boost::json::value> icon;
  static Result<SetIconArguments> decode(const CommandArguments& arguments) {
    auto target = Target::decode(arguments);
    if (!target) return Failure{std::move(target).error()};
    auto icon = arguments.optional("icon", bridge::decode_json);
    if (!icon) return Failure{std::move(icon).error()};
    return SetIconArguments{*target, std::move(*icon)};
  }
};

// ---- the caller's objects ----

std::shared_ptr<host::ResourceTable> caller_table(const MenuServices& services, const FamilyCall& call) {
  return services.shell.resources.webview(call.caller.webview_label);
}

Result<std::shared_ptr<MenuNode>> node_of(const host::ResourceTable& table, host::ResourceId rid, Kind kind) {
  auto node = table.get<MenuNode>(rid);
  if (!node) return Failure{std::move(node).error()};
  if ((*node)->kind != kind) return Failure{host::invalid_resource_text(rid)};
  return std::move(*node);
}

// The object `target` names, when its kind is one of `served`.
Result<std::shared_ptr<MenuNode>> target_node(const MenuServices& services, const FamilyCall& call,
                                              const Target& target, std::initializer_list<Kind> served) {
  if (std::ranges::find(served, target.kind) == served.end()) return Failure{std::string(unexpected_kind_text)};
  return node_of(*caller_table(services, call), target.rid, target.kind);
}

constexpr std::initializer_list<Kind> menus = {Kind::menu, Kind::submenu};

std::string json_text(std::string_view text) {
  return boost::json::serialize(boost::json::value(boost::json::string_view(text.data(), text.size())));
}

std::string handle_of(const MenuNode& node) { return "[" + std::to_string(node.rid) + "," + json_text(node.id) + "]"; }

std::string description_of(const MenuNode& node) {
  return "[" + std::to_string(node.rid) + "," + json_text(node.id) + "," + json_text(kind_name(node.kind)) + "]";
}

Status apply_icon(MenuNode& node, const boost::json::value& icon, const host::ResourceTable& table) {
  if (icon.is_string()) {
    node.native_icon = std::string(icon.get_string());
    node.icon.reset();
    return {};
  }
  auto image = image::image_argument(icon, table);
  if (!image) return Failure{std::move(image).error()};
  node.icon = std::move(*image);
  node.native_icon.reset();
  return {};
}

// Creates the objects an item list describes and finds the ones it names.
class Builder {
 public:
  Builder(const MenuServices& services, const FamilyCall& call)
      : services_(services), call_(call), table_(caller_table(services, call)) {}

  Result<std::shared_ptr<MenuNode>> create(const ItemOptions& options, std::optional<bridge::CallbackId> handler) {
    auto node = services_.state->make_node(options.kind, options.id);
    node->text = options.text ? *options.text : predefined_text(options.predefined, options.about);
    if (options.kind != Kind::predefined && !options.text) node->text.clear();
    node->enabled = options.enabled.value_or(true);
    node->checked = options.checked.value_or(false);
    node->accelerator = options.accelerator;
    node->predefined = options.predefined;
    node->about = options.about;
    if (options.icon) {
      if (auto status = apply_icon(*node, *options.icon, *table_); !status) return Failure{status.error()};
    }
    if (node->has_children()) {
      auto children = resolve(options.items);
      if (!children) return Failure{std::move(children).error()};
      node->children = std::move(*children);
    }
    const auto channel = handler ? handler : options.handler;
    if (channel) {
      auto opened = call_.open_channel(*channel);
      if (!opened) return Failure{std::move(opened).error()};
      services_.state->set_handler(node->id, std::move(*opened));
    }
    node->rid = table_->insert(node);
    return node;
  }

  Result<std::vector<std::shared_ptr<MenuNode>>> resolve(const std::vector<ItemElement>& elements) {
    std::vector<std::shared_ptr<MenuNode>> nodes;
    for (const auto& element : elements) {
      if (const auto* reference = std::get_if<ItemReference>(&element)) {
        if (reference->kind == Kind::menu) return Failure{std::string(unexpected_kind_text)};
        auto node = node_of(*table_, reference->rid, reference->kind);
        if (!node) return Failure{std::move(node).error()};
        nodes.push_back(std::move(*node));
        continue;
      }
      auto created = create(*std::get<std::shared_ptr<const ItemOptions>>(element), std::nullopt);
      if (!created) return Failure{std::move(created).error()};
      nodes.push_back(std::move(*created));
    }
    return nodes;
  }

  const host::ResourceTable& table() const { return *table_; }

 private:
  const MenuServices& services_;
  const FamilyCall& call_;
  std::shared_ptr<host::ResourceTable> table_;
};

Result<web::WindowId> window_of(const MenuServices& services, const FamilyCall& call,
                                const std::optional<std::string>& label) {
  const std::string& wanted = label ? *label : call.caller.window_label;
  for (const auto& window : services.shell.host.windows()) {
    if (window.label == wanted) return window.id;
  }
  return Failure{"window not found"};
}

// ---- commands ----

// Shows a change wherever the changed objects show; null.
CommandResult shown(const MenuServices& services) {
  if (auto refreshed = services.state->refresh(); !refreshed) return refusal(menu_error(refreshed.error()));
  return bridge::json_result("null");
}

CommandResult make_new(const MenuServices& services, const NewArguments& args, const FamilyCall& call) {
  Builder builder(services, call);
  auto node = builder.create(args.options, args.handler);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result(handle_of(**node));
}

CommandResult create_default(const MenuServices& services, const bridge::NoArguments&, const FamilyCall& call) {
  using platform::PredefinedAction;
  const AppFacts& app = services.shell.app;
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
  auto about = std::make_shared<ItemOptions>();
  about->kind = Kind::predefined;
  about->predefined = PredefinedAction::about;
  about->about.emplace();
  about->about->name = app.product_name;
  about->about->version = app.version;
  if (!app.authors.empty()) about->about->authors = {app.authors};
  if (!app.description.empty()) about->about->comments = app.description;

  ItemOptions menu;
  menu.kind = Kind::menu;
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
  auto node = builder.create(menu, std::nullopt);
  if (!node) return refusal(std::move(node).error());
  return bridge::json_result(handle_of(**node));
}

CommandResult add_items(const MenuServices& services, const ItemsArguments& args, const FamilyCall& call,
                        std::optional<std::size_t> position) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
  Builder builder(services, call);
  auto items = builder.resolve(args.items);
  if (!items) return refusal(std::move(items).error());
  auto& children = (*menu)->children;
  const std::size_t at = std::min(position.value_or(children.size()), children.size());
  if (auto added = (*menu)->insert(at, *items); !added) return refusal(added.error());
  auto result = shown(services);
  if (!result) {
    // Too large to show: the menu stays as it was.
    const auto first = children.begin() + static_cast<std::ptrdiff_t>(at);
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
  if (args.position >= children.size()) return bridge::json_result("null");
  auto removed = children[args.position];
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(args.position));
  if (auto result = shown(services); !result) return result;
  return bridge::json_result(description_of(*removed));
}

CommandResult items(const MenuServices& services, const Target& target, const FamilyCall& call) {
  auto menu = target_node(services, call, target, menus);
  if (!menu) return refusal(std::move(menu).error());
  std::string list = "[";
  for (const auto& child : (*menu)->children) list += (list.size() > 1 ? "," : "") + description_of(*child);
  return bridge::json_result(list + "]");
}

CommandResult get(const MenuServices& services, const GetArguments& args, const FamilyCall& call) {
  auto menu = target_node(services, call, args.target, menus);
  if (!menu) return refusal(std::move(menu).error());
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
    const bool physical = std::holds_alternative<window::PhysicalPosition>(*args.at);
    at = window::logical_position(*args.at, physical ? services.shell.platform.window(*window)->scale_factor() : 1.0);
  }
  if (auto shown = services.state->popup(*menu, *window, at); !shown) return refusal(menu_error(shown.error()));
  return bridge::json_result("null");
}

CommandResult set_as_app_menu(const MenuServices& services, const RidOnly& args, const FamilyCall& call) {
  auto menu = node_of(*caller_table(services, call), args.rid, Kind::menu);
  if (!menu) return refusal(std::move(menu).error());
  auto previous = services.state->set_app_menu(*menu);
  if (!previous) return refusal(menu_error(previous.error()));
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
  auto node = target_node(services, call, args.target, {Kind::menu_item, Kind::check, Kind::icon});
  if (!node) return refusal(std::move(node).error());
  std::optional<platform::Accelerator> accelerator;
  if (args.accelerator) {
    auto parsed = parse_accelerator(*args.accelerator);
    if (!parsed) return refusal(menu_error(parsed.error()));
    accelerator = std::move(*parsed);
  }
  (*node)->accelerator = std::move(accelerator);
  return shown(services);
}

CommandResult is_checked(const MenuServices& services, const RidOnly& args, const FamilyCall& call) {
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

std::vector<std::string_view> names() { return bridge::command_names(std::span<const bridge::CommandSpec<MenuServices>>(table)); }

Result<FamilyPtr> make(const FamilyServices& services) {
  MenuServices menu_services{services, std::make_shared<MenuState>(services.platform, services.host)};
  return bridge::make_table_family("menu", std::nullopt, std::span<const bridge::CommandSpec<MenuServices>>(table),
                                   menu_services, services.runners());
}

}  // namespace

const FamilyDefinition& family() {
  static const FamilyDefinition definition{.name = "menu", .commands = &names, .make = &make};
  return definition;
}

}  // namespace orvik::services::menu
