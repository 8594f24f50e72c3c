/*
 * Decodes the JSON options that page script gives for menu items into ItemOptions, and gives the
 * default labels of predefined items. decode_item_options reads each field through read, parses
 * the accelerator text, and decodes `item` for Predefined items. For menus and submenus it
 * recurses through decode_item_list, which calls decode_item_options for objects and
 * decode_item_reference for [rid, kind] pairs. Errors travel as OptionsError. A `whole` of false
 * marks a decoder message prefixed with its key, and true marks a complete menu-layer text.
 */
#include "services/menu/item_options.hpp"

#include <array>
#include <utility>

#include <boost/json/object.hpp>

#include "bridge/channel_ref.hpp"
#include "bridge/command_arguments.hpp"
#include "services/menu/accelerator.hpp"
#include "support/try.hpp"

namespace orvik::services::menu {

namespace {

using platform::PredefinedAction;

// These are the names the string form of `item` accepts, compared exactly and with case. "About"
// is missing because it only comes in object form.
constexpr std::array<std::pair<std::string_view, PredefinedAction>, 17> predefined_names{{
    {"Separator", PredefinedAction::separator}, {"Copy", PredefinedAction::copy},
    {"Cut", PredefinedAction::cut}, {"Paste", PredefinedAction::paste},
    {"SelectAll", PredefinedAction::select_all}, {"Undo", PredefinedAction::undo},
    {"Redo", PredefinedAction::redo}, {"Minimize", PredefinedAction::minimize},
    {"Maximize", PredefinedAction::maximize}, {"Fullscreen", PredefinedAction::fullscreen},
    {"Hide", PredefinedAction::hide}, {"HideOthers", PredefinedAction::hide_others},
    {"ShowAll", PredefinedAction::show_all}, {"CloseWindow", PredefinedAction::close_window},
    {"Quit", PredefinedAction::quit}, {"Services", PredefinedAction::services},
    {"BringAllToFront", PredefinedAction::bring_all_to_front},
}};

// message wraps a key-prefixed decoder text that the command still words as an argument failure.
// whole wraps a text that is passed on unchanged.
Failure<OptionsError> message(std::string text) { return Failure{OptionsError{std::move(text), false}}; }
Failure<OptionsError> whole(std::string text) { return Failure{OptionsError{std::move(text), true}}; }

// A key's value through a decoder; a decoder's message names the key.
template <class Decode>
auto read(const boost::json::object& object, std::string_view key, Decode&& decode)
    -> Result<std::optional<std::decay_t<decltype(*decode(std::declval<const boost::json::value&>()))>>,
              OptionsError> {
  using Value = std::decay_t<decltype(*decode(std::declval<const boost::json::value&>()))>;
  // A missing key and a JSON null both give an empty optional without failing. Only a present,
  // non-null value goes through the decoder, and its failure reads as "`text`: " followed by the
  // decoder's message.
  const auto* found = object.if_contains(key);
  if (!found || found->is_null()) return std::optional<Value>{};
  auto value = decode(*found);
  if (!value) return message("`" + std::string(key) + "`: " + value.error());
  return std::optional<Value>{std::move(*value)};
}

// A null value gives metadata with every field empty, and so does "About": null.
Result<platform::AboutMetadata, OptionsError> decode_about(const boost::json::value& value) {
  platform::AboutMetadata about;
  if (value.is_null()) return about;
  if (!value.is_object()) return message(json_reading::invalid_type(value, "struct AboutMetadata").error);
  const auto& object = value.get_object();
  // Pairs each JSON key with the field it fills, so that one loop reads all nine texts. The first
  // key that fails stops decoding.
  const std::array<std::pair<std::string_view, std::optional<std::string>*>, 9> texts{{
      {"name", &about.name}, {"version", &about.version}, {"shortVersion", &about.short_version},
      {"comments", &about.comments}, {"copyright", &about.copyright}, {"license", &about.license},
      {"website", &about.website}, {"websiteLabel", &about.website_label}, {"credits", &about.credits},
  }};
  for (const auto& [key, field] : texts) {
    auto text = ORVIK_TRY(read(object, key, json_reading::decode_string));
    *field = std::move(text);
  }
  // A missing or null `authors` leaves the list empty. Otherwise it must be an array, and the
  // first element that is not a string fails the whole metadata.
  if (const auto* authors = object.if_contains("authors"); authors && !authors->is_null()) {
    if (!authors->is_array()) return message("`authors`: " + json_reading::invalid_type(*authors, "a sequence").error);
    for (const auto& author : authors->get_array()) {
      auto text = json_reading::decode_string(author);
      if (!text) return message("`authors`: " + text.error());
      about.authors.push_back(std::move(*text));
    }
  }
  return about;
}

// Accepts either an exact name from predefined_names, or an object whose only key is "About". An
// unknown name, a number, or {"About": …, "x": …} all fall through to the invalid-value failure at
// the end. Failures come back as a plain Status, and the caller wraps them with message.
Status decode_predefined(const boost::json::value& value, ItemOptions& options) {
  if (value.is_string()) {
    for (const auto& [name, action] : predefined_names) {
      if (value.get_string() == name) {
        options.predefined = action;
        return {};
      }
    }
  } else if (value.is_object() && value.get_object().size() == 1 && value.get_object().contains("About")) {
    auto about = decode_about(value.get_object().at("About"));
    if (!about) return Failure{"`item`: " + about.error().text};
    options.predefined = PredefinedAction::about;
    options.about = std::move(*about);
    return {};
  }
  return Failure{"`item`: " + json_reading::invalid_value(value, "a predefined menu item").error};
}

// The order decides when several keys are present. {"item": …, "items": …} is Predefined and
// {"checked": true, "icon": …} is Check. A key counts even when its value is null.
Kind nested_kind(const boost::json::object& object) {
  if (object.contains("item")) return Kind::predefined;
  if (object.contains("items")) return Kind::submenu;
  if (object.contains("checked")) return Kind::check;
  if (object.contains("icon")) return Kind::icon;
  return Kind::menu_item;
}

}  // namespace

// The element must be an array of exactly two. The first is a u32 rid, and the second is a kind
// name that kind_of knows, so a non-string or an unknown name fails as an invalid value.
Result<ItemReference> decode_item_reference(const boost::json::value& value) {
  if (!value.is_array() || value.get_array().size() != 2) {
    return json_reading::invalid_type(value, "a tuple of size 2");
  }
  auto rid = ORVIK_TRY(json_reading::decode_u32(value.get_array()[0]));
  const auto& name = value.get_array()[1];
  const auto kind = name.is_string() ? kind_of(name.get_string()) : std::nullopt;
  if (!kind) return json_reading::invalid_value(name, "a menu kind");
  return ItemReference{rid, *kind};
}

Result<ItemOptions, OptionsError> decode_item_options(const boost::json::value& value, Kind kind) {
  if (!value.is_object()) return message(json_reading::invalid_type(value, "a map").error);
  const auto& object = value.get_object();
  ItemOptions options;
  options.kind = kind;

  // Fields are read in this order and each failure returns at once, so the first bad field is the
  // one reported.
  auto id = ORVIK_TRY(read(object, "id", json_reading::decode_string));
  options.id = std::move(id);
  auto text = ORVIK_TRY(read(object, "text", json_reading::decode_string));
  options.text = std::move(text);
  auto enabled = ORVIK_TRY(read(object, "enabled", json_reading::decode_bool));
  options.enabled = enabled;
  auto checked = ORVIK_TRY(read(object, "checked", json_reading::decode_bool));
  options.checked = checked;
  auto handler = ORVIK_TRY(read(object, "handler", bridge::decode_channel_ref));
  options.handler = handler;
  // The icon stays raw JSON here, and apply_icon interprets it when the node is built.
  if (const auto* icon = object.if_contains("icon"); icon && !icon->is_null()) options.icon = *icon;

  auto accelerator = ORVIK_TRY(read(object, "accelerator", json_reading::decode_string));
  if (accelerator) {
    auto parsed = parse_accelerator(*accelerator);
    // An accelerator that cannot be parsed is reported as a whole menu-layer text, not as a
    // failure of the `options` argument.
    if (!parsed) return whole(menu_error(parsed.error()));
    options.accelerator = std::move(*parsed);
  }

  // A Predefined item needs `item`. A missing or null `item` gives the whole required-item text,
  // and an invalid one gives a key-prefixed message.
  if (kind == Kind::predefined) {
    const auto* item = object.if_contains("item");
    if (!item || item->is_null()) return whole(predefined_item_required_text);
    if (auto status = decode_predefined(*item, options); !status) return message(status.error());
  }

  // `items` is read only for Menu and Submenu. For any other kind the key is ignored rather than
  // rejected, and nested failures pass up unchanged.
  if (const auto* items = object.if_contains("items"); items && !items->is_null() &&
                                                       (kind == Kind::menu || kind == Kind::submenu)) {
    auto list = ORVIK_TRY(decode_item_list(*items));
    options.items = std::move(list);
  }
  return options;
}

// Objects become nested options whose kind comes from nested_kind, and every other element must be
// a reference. Order is kept, and the first failing element stops the whole list.
Result<std::vector<ItemElement>, OptionsError> decode_item_list(const boost::json::value& value) {
  if (!value.is_array()) return message(json_reading::invalid_type(value, "a sequence").error);
  std::vector<ItemElement> elements;
  for (const auto& element : value.get_array()) {
    if (element.is_object()) {
      auto options = ORVIK_TRY(decode_item_options(element, nested_kind(element.get_object())));
      // Nested options are stored behind a shared pointer to const, because ItemElement holds
      // ItemOptions, which itself holds ItemElements.
      elements.emplace_back(std::make_shared<const ItemOptions>(std::move(options)));
      continue;
    }
    auto reference = decode_item_reference(element);
    // A bad reference becomes a non-whole message, which the command words as a failure of its
    // argument.
    if (!reference) return message(std::move(reference).error());
    elements.emplace_back(*reference);
  }
  return elements;
}

// Example: about with name "Notes" gives "About Notes", while no metadata, or metadata without a
// name, gives "About". A separator has an empty label.
std::string predefined_text(PredefinedAction action, const std::optional<platform::AboutMetadata>& about) {
  switch (action) {
    case PredefinedAction::separator: return "";
    case PredefinedAction::copy: return "Copy";
    case PredefinedAction::cut: return "Cut";
    case PredefinedAction::paste: return "Paste";
    case PredefinedAction::select_all: return "Select All";
    case PredefinedAction::undo: return "Undo";
    case PredefinedAction::redo: return "Redo";
    case PredefinedAction::minimize: return "Minimize";
    case PredefinedAction::maximize: return "Maximize";
    case PredefinedAction::fullscreen: return "Toggle Full Screen";
    case PredefinedAction::hide: return "Hide";
    case PredefinedAction::hide_others: return "Hide Others";
    case PredefinedAction::show_all: return "Show All";
    case PredefinedAction::close_window: return "Close Window";
    case PredefinedAction::quit: return "Quit";
    case PredefinedAction::services: return "Services";
    case PredefinedAction::bring_all_to_front: return "Bring All to Front";
    case PredefinedAction::about:
      return about && about->name ? "About " + *about->name : std::string("About");
  }
  // Reached only for a value outside the listed enumerators, and then gives an empty label.
  return "";
}

}  // namespace orvik::services::menu
