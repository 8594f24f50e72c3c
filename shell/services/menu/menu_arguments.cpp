/*
 * Decodes the payloads of the menu family's commands into the argument structs, through one static
 * decode per struct. Each reads named arguments through CommandArguments' required or optional
 * with a decoder, and ORVIK_TRY returns at the first failure. Target::decode runs first in every
 * decode that takes a target, so a bad rid or kind is reported before the command's own arguments.
 * Item lists and options go through the item_options decoders, and their OptionsError is either
 * passed on as is or worded by arguments.invalid against the key.
 */
#include "services/menu/menu_arguments.hpp"

#include <utility>

#include <boost/json/object.hpp>

#include "support/try.hpp"

namespace orvik::services::menu {

// Only the exact names kind_of knows are accepted, and a non-string fails as an invalid type
// before any name check.
Result<Kind> decode_kind(const boost::json::value& value) {
  if (!value.is_string()) return json_reading::invalid_type(value, "a string");
  const auto kind = kind_of(value.get_string());
  if (!kind) {
    return Failure{"unknown variant `" + std::string(value.get_string()) +
                   "`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`"};
  }
  return *kind;
}

// Accepts any unsigned 64-bit number. Whether the index fits a list is left to the command.
Result<std::size_t> decode_index(const boost::json::value& value) {
  auto index = ORVIK_TRY(json_reading::decode_u64(value));
  return static_cast<std::size_t>(index);
}

Result<Target> Target::decode(const CommandArguments& arguments) {
  auto rid = ORVIK_TRY(arguments.required("rid", json_reading::decode_u32));
  auto kind = ORVIK_TRY(arguments.required("kind", decode_kind));
  return Target{rid, kind};
}

Result<RidOnly> RidOnly::decode(const CommandArguments& arguments) {
  auto rid = ORVIK_TRY(arguments.required("rid", json_reading::decode_u32));
  return RidOnly{rid};
}

// `items` is first taken as raw JSON, so a missing argument fails with required's own message.
// After that, whole errors pass on unchanged and the others are worded against "items".
Result<std::vector<ItemElement>> read_items(const CommandArguments& arguments) {
  auto items = ORVIK_TRY(arguments.required("items", json_reading::decode_json));
  auto list = decode_item_list(items);
  if (!list) return Failure{list.error().whole ? list.error().text : arguments.invalid("items", list.error().text)};
  return std::move(*list);
}

Result<NewArguments> NewArguments::decode(const CommandArguments& arguments) {
  auto kind = ORVIK_TRY(arguments.required("kind", decode_kind));
  auto raw = ORVIK_TRY(arguments.optional("options", json_reading::decode_json));
  // Without `options`, an empty object is decoded instead, so every field keeps its default. A
  // Predefined kind then fails, since it needs `item`.
  auto options = decode_item_options(raw.value_or(boost::json::object{}), kind);
  if (!options) {
    return Failure{options.error().whole ? options.error().text : arguments.invalid("options", options.error().text)};
  }
  // This top-level handler is kept separate, and Builder::create uses it before the `handler`
  // inside options.
  auto handler = ORVIK_TRY(arguments.optional("handler", bridge::decode_channel_ref));
  return NewArguments{kind, std::move(*options), handler};
}

// The position is read only when with_position is set, and is 0 otherwise. The target and the
// items are read first.
Result<ItemsArguments> ItemsArguments::decode_at(const CommandArguments& arguments, bool with_position) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  auto items = ORVIK_TRY(read_items(arguments));
  std::size_t position = 0;
  if (with_position) {
    auto at = ORVIK_TRY(arguments.required("position", decode_index));
    position = at;
  }
  return ItemsArguments{target, std::move(items), position};
}

Result<ItemsArguments> ItemsArguments::decode(const CommandArguments& arguments) {
  return decode_at(arguments, false);
}

// Same decoding as ItemsArguments, but `position` is required.
Result<InsertArguments> InsertArguments::decode(const CommandArguments& arguments) {
  auto decoded = ORVIK_TRY(decode_at(arguments, true));
  return InsertArguments{std::move(decoded)};
}

Result<RemoveArguments> RemoveArguments::decode(const CommandArguments& arguments) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  // `item` must be a [rid, kind] pair, so nested option objects are rejected here.
  auto item = ORVIK_TRY(arguments.required("item", decode_item_reference));
  return RemoveArguments{target, item};
}

Result<PositionArguments> PositionArguments::decode(const CommandArguments& arguments) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  auto position = ORVIK_TRY(arguments.required("position", decode_index));
  return PositionArguments{target, position};
}

Result<GetArguments> GetArguments::decode(const CommandArguments& arguments) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  auto id = ORVIK_TRY(arguments.required("id", json_reading::decode_string));
  return GetArguments{target, std::move(id)};
}

Result<PopupArguments> PopupArguments::decode(const CommandArguments& arguments) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  // `window` and `at` are both optional and stay empty when absent.
  auto window = ORVIK_TRY(arguments.optional("window", json_reading::decode_string));
  auto at = ORVIK_TRY(arguments.optional("at", window::decode_position));
  return PopupArguments{target, std::move(window), at};
}

Result<WindowMenuArguments> WindowMenuArguments::decode(const CommandArguments& arguments) {
  auto rid = ORVIK_TRY(arguments.required("rid", json_reading::decode_u32));
  auto window = ORVIK_TRY(arguments.optional("window", json_reading::decode_string));
  return WindowMenuArguments{rid, std::move(window)};
}

// Only a rid is read here, with no kind, unlike the Target-based setters.
Result<SetCheckedArguments> SetCheckedArguments::decode(const CommandArguments& arguments) {
  auto rid = ORVIK_TRY(arguments.required("rid", json_reading::decode_u32));
  auto checked = ORVIK_TRY(arguments.required("checked", json_reading::decode_bool));
  return SetCheckedArguments{rid, checked};
}

Result<SetAcceleratorArguments> SetAcceleratorArguments::decode(const CommandArguments& arguments) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  // The accelerator stays unparsed text here, and an absent one stays empty.
  auto accelerator = ORVIK_TRY(arguments.optional("accelerator", json_reading::decode_string));
  return SetAcceleratorArguments{target, std::move(accelerator)};
}

Result<SetIconArguments> SetIconArguments::decode(const CommandArguments& arguments) {
  auto target = ORVIK_TRY(Target::decode(arguments));
  // The icon stays raw JSON for apply_icon to interpret.
  auto icon = ORVIK_TRY(arguments.optional("icon", json_reading::decode_json));
  return SetIconArguments{target, std::move(icon)};
}

}  // namespace orvik::services::menu
