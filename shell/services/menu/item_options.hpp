#pragma once
// Item options as page script writes them: what `new` takes, and the nested descriptions inside
// `items`. Decoding makes nothing yet; the family creates the objects from the result.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/call.hpp"
#include "host/resource_table.hpp"
#include "services/menu/menu_node.hpp"
#include "support/result.hpp"

namespace orvik::services::menu {

// Why options could not be read: a decoder's message, which the command words as an argument
// failure, or a whole text of the menu layer.
struct OptionsError {
  std::string text;
  bool whole = false;
};

// [rid, kind]: an object already in the caller's table.
struct ItemReference {
  host::ResourceId rid;
  Kind kind;
};

struct ItemOptions;
using ItemElement = std::variant<ItemReference, std::shared_ptr<const ItemOptions>>;

struct ItemOptions {
  Kind kind = Kind::menu_item;
  std::optional<std::string> id;
  std::optional<std::string> text;
  std::optional<bool> enabled;
  std::optional<bool> checked;
  std::optional<platform::Accelerator> accelerator;
  std::optional<boost::json::value> icon;
  platform::PredefinedAction predefined = platform::PredefinedAction::separator;
  std::optional<platform::AboutMetadata> about;
  std::vector<ItemElement> items;
  std::optional<bridge::CallbackId> handler;
};

// The options of an object of `kind`.
[[nodiscard]] Result<ItemOptions, OptionsError> decode_item_options(const boost::json::value& value, Kind kind);
// A list of references and nested options; the kind of nested options follows from their keys
// (`item`: Predefined, `items`: Submenu, `checked`: Check, `icon`: Icon, else MenuItem).
[[nodiscard]] Result<std::vector<ItemElement>, OptionsError> decode_item_list(const boost::json::value& value);
[[nodiscard]] Result<ItemReference> decode_item_reference(const boost::json::value& value);

// The label a predefined item shows when the page gives none.
[[nodiscard]] std::string predefined_text(platform::PredefinedAction action, const std::optional<platform::AboutMetadata>& about);

}  // namespace orvik::services::menu
