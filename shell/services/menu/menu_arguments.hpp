/*
 * Declares the argument structs of the menu family's commands. Each has a static decode that reads
 * it from a call's CommandArguments. Most start with a Target; RidOnly, WindowMenuArguments and
 * SetCheckedArguments carry only a rid. The TargetWith template builds the simple setters from a
 * value type, a decoder and a key name.
 */
#pragma once
// The argument shapes of the `menu` family's commands, decoded from the call's payload.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/channel_ref.hpp"
#include "bridge/command_arguments.hpp"
#include "host/resource_table.hpp"
#include "services/menu/item_options.hpp"
#include "services/window/window_arguments.hpp"
#include "support/result.hpp"
#include "support/try.hpp"
#include "web/geometry.hpp"

namespace orvik::services::menu {

using bridge::CommandArguments;

// A kind name as a string, checked against the six kinds.
Result<Kind> decode_kind(const boost::json::value& value);

// An unsigned 64-bit number used as a position, with no bound checked here.
Result<std::size_t> decode_index(const boost::json::value& value);

// { rid, kind }: the object a command works on.
struct Target {
  host::ResourceId rid;
  Kind kind;
  static Result<Target> decode(const CommandArguments& arguments);
};

// Only a rid, for commands that do not check a kind.
struct RidOnly {
  host::ResourceId rid;
  static Result<RidOnly> decode(const CommandArguments& arguments);
};

Result<std::vector<ItemElement>> read_items(const CommandArguments& arguments);

struct NewArguments {
  Kind kind;
  ItemOptions options;
  // A handler given beside the options, which takes precedence over options.handler when the
  // object is built.
  std::optional<bridge::CallbackId> handler;
  static Result<NewArguments> decode(const CommandArguments& arguments);
};

struct ItemsArguments {
  Target target;
  std::vector<ItemElement> items;
  // Stays 0 when decoded without a position.
  std::size_t position = 0;
  static Result<ItemsArguments> decode_at(const CommandArguments& arguments, bool with_position);
  static Result<ItemsArguments> decode(const CommandArguments& arguments);
};

// Adds no fields. Only its decode differs, by requiring `position`.
struct InsertArguments : ItemsArguments {
  static Result<InsertArguments> decode(const CommandArguments& arguments);
};

struct RemoveArguments {
  Target target;
  // Always a [rid, kind] pair, never nested options.
  ItemReference item;
  static Result<RemoveArguments> decode(const CommandArguments& arguments);
};

struct PositionArguments {
  Target target;
  // Read as a u64 and then held as size_t.
  std::size_t position;
  static Result<PositionArguments> decode(const CommandArguments& arguments);
};

struct GetArguments {
  Target target;
  std::string id;
  static Result<GetArguments> decode(const CommandArguments& arguments);
};

struct PopupArguments {
  Target target;
  std::optional<std::string> window;
  // Checked as the window family checks a window's position: a number the page sends never
  // reaches the toolkit unless it fits.
  std::optional<window::PositionValue> at;
  static Result<PopupArguments> decode(const CommandArguments& arguments);
};

struct WindowMenuArguments {
  host::ResourceId rid;
  std::optional<std::string> window;
  static Result<WindowMenuArguments> decode(const CommandArguments& arguments);
};

// { rid, kind } and one more argument under `Key`.
template <class T, auto Decode, const char* Key>
struct TargetWith {
  Target target;
  T value;
  // Reads the target first, then the Key argument through Decode as a required value.
  static Result<TargetWith> decode(const CommandArguments& arguments) {
    auto target = ORVIK_TRY(Target::decode(arguments));
    auto value = ORVIK_TRY(arguments.required(Key, Decode));
    return TargetWith{target, std::move(value)};
  }
};

// A string literal cannot be a template argument, so the keys are named arrays with linkage that
// TargetWith can take as its Key parameter.
inline constexpr char text_key[] = "text";
inline constexpr char enabled_key[] = "enabled";
using SetTextArguments = TargetWith<std::string, json_reading::decode_string, text_key>;
using SetEnabledArguments = TargetWith<bool, json_reading::decode_bool, enabled_key>;

// Carries only a rid, with no kind.
struct SetCheckedArguments {
  host::ResourceId rid;
  bool checked;
  static Result<SetCheckedArguments> decode(const CommandArguments& arguments);
};

struct SetAcceleratorArguments {
  Target target;
  // The accelerator text before parsing; left empty when the argument is absent.
  std::optional<std::string> accelerator;
  static Result<SetAcceleratorArguments> decode(const CommandArguments& arguments);
};

struct SetIconArguments {
  Target target;
  // The icon as raw JSON; left empty when the argument is absent.
  std::optional<boost::json::value> icon;
  static Result<SetIconArguments> decode(const CommandArguments& arguments);
};

}  // namespace orvik::services::menu
