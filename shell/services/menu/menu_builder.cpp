/*
 * Holds the helpers that the menu commands share, and Builder, which turns item options into
 * nodes. Builder binds to the calling web view's resource table when it is constructed. create
 * fills a MenuNode from the options, applies the icon, builds the children through resolve and
 * opens the handler channel, and only then inserts the node into the table for its rid. resolve
 * looks up references and calls create for nested options, so a nested tree is built depth first,
 * with children inserted before their parents. window_of turns a window label into a window id.
 */
#include "services/menu/menu_builder.hpp"

#include <algorithm>
#include <utility>

#include <boost/json/serialize.hpp>

#include "services/image/image_resource.hpp"
#include "support/try.hpp"

namespace orvik::services::menu {

std::shared_ptr<host::ResourceTable> caller_table(const MenuServices& services, const FamilyCall& call) {
  return services.shell.resources.webview(call.caller.webview_label);
}

Result<std::shared_ptr<MenuNode>> node_of(const host::ResourceTable& table, host::ResourceId rid, Kind kind) {
  auto node = ORVIK_TRY(table.get<MenuNode>(rid));
  // A rid that exists but holds a different kind fails with the same invalid-resource text as a
  // lookup failure.
  if (node->kind != kind) return Failure{host::invalid_resource_text(rid)};
  return node;
}

Result<std::shared_ptr<MenuNode>> target_node(const MenuServices& services, const FamilyCall& call,
                                              const Target& target, std::initializer_list<Kind> served) {
  // The kind is checked against `served` before the table is touched, so a wrong kind fails with
  // the unexpected-kind text even when the rid is invalid.
  if (std::ranges::find(served, target.kind) == served.end()) return Failure{std::string(unexpected_kind_text)};
  return node_of(*caller_table(services, call), target.rid, target.kind);
}

// Serialized through boost::json, so quotes and control characters are escaped: a"b becomes
// "a\"b".
std::string json_text(std::string_view text) {
  return boost::json::serialize(boost::json::value(boost::json::string_view(text.data(), text.size())));
}

// Example: rid 3 with id "save" gives [3,"save"], and description_of adds the kind's name as a
// third element.
std::string handle_of(const MenuNode& node) { return "[" + std::to_string(node.rid) + "," + json_text(node.id) + "]"; }

std::string description_of(const MenuNode& node) {
  return "[" + std::to_string(node.rid) + "," + json_text(node.id) + "," + json_text(kind_name(node.kind)) + "]";
}

// A JSON string is a native icon's name, and any other value is read as an image. Setting one
// clears the other. If the image cannot be read, the node keeps its earlier icon.
Status apply_icon(MenuNode& node, const boost::json::value& icon, const host::ResourceTable& table) {
  if (icon.is_string()) {
    node.native_icon = std::string(icon.get_string());
    node.icon.reset();
    return {};
  }
  auto image = ORVIK_TRY(image::image_argument(icon, table));
  node.icon = std::move(image);
  node.native_icon.reset();
  return {};
}

Result<std::shared_ptr<MenuNode>> Builder::create(const ItemOptions& options, std::optional<bridge::CallbackId> handler) {
  auto node = services_.state->make_node(options.kind, options.id);
  // A given text always wins. The next line clears the predefined label again for every kind
  // except Predefined, so those kinds get an empty text instead.
  node->text = options.text ? *options.text : predefined_text(options.predefined, options.about);
  if (options.kind != Kind::predefined && !options.text) node->text.clear();
  // Defaults: enabled unless told otherwise, and unchecked.
  node->enabled = options.enabled.value_or(true);
  node->checked = options.checked.value_or(false);
  node->accelerator = options.accelerator;
  node->predefined = options.predefined;
  node->about = options.about;
  if (options.icon) {
    ORVIK_TRY(apply_icon(*node, *options.icon, *table_));
  }
  // Children are built only for kinds that hold them. They are inserted into the table before this
  // node is.
  if (node->has_children()) {
    auto children = ORVIK_TRY(resolve(options.items));
    node->children = std::move(children);
  }
  // The handler passed in wins over the one inside the options; nested items always pass none, so
  // they use their own.
  const auto channel = handler ? handler : options.handler;
  if (channel) {
    auto opened = ORVIK_TRY(call_.open_channel(*channel));
    services_.state->set_handler(node->id, std::move(opened));
  }
  // The insertion comes last, so a failure above leaves this node without a rid and out of the
  // table. Children that were created before the failure stay in it.
  node->rid = table_->insert(node);
  return node;
}

Result<std::vector<std::shared_ptr<MenuNode>>> Builder::resolve(const std::vector<ItemElement>& elements) {
  std::vector<std::shared_ptr<MenuNode>> nodes;
  for (const auto& element : elements) {
    if (const auto* reference = std::get_if<ItemReference>(&element)) {
      // A reference to a Menu is refused, so a top menu never becomes a child.
      if (reference->kind == Kind::menu) return Failure{std::string(unexpected_kind_text)};
      auto node = ORVIK_TRY(node_of(*table_, reference->rid, reference->kind));
      nodes.push_back(std::move(node));
      continue;
    }
    // Nested options are built with create, which inserts each new node into the same table.
    auto created = ORVIK_TRY(create(*std::get<std::shared_ptr<const ItemOptions>>(element), std::nullopt));
    nodes.push_back(std::move(created));
  }
  return nodes;
}

Result<web::WindowId> window_of(const MenuServices& services, const FamilyCall& call,
                                const std::optional<std::string>& label) {
  // With no label given, the caller's own window is looked up. The search is linear over the
  // host's windows and returns the first label that matches.
  const std::string& wanted = label ? *label : call.caller.window_label;
  for (const auto& window : services.shell.host.windows()) {
    if (window.label == wanted) return window.id;
  }
  return Failure{"window not found"};
}

}  // namespace orvik::services::menu
