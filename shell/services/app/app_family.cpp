/*
 * Implements the "app" command family. Each handler gets its arguments already decoded through the
 * struct's static `decode`, and answers with JSON text. `table` binds each command name to its
 * handler and to where it runs: the task runtime, or the UI thread for `set_app_theme` alone.
 * `family()` builds the definition from that table once, naming `register_listener` and
 * `remove_listener` as unprovided.
 */
#include "services/app/app_family.hpp"

#include <array>
#include <string>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "services/image/image_resource.hpp"
#include "support/bundle_marker.hpp"
#include "support/try.hpp"

namespace orvik::services::app {

namespace {

using bridge::CommandArguments;
using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::NoArguments;
using bridge::RunsOn;

// Serializes through a JSON string value, so quotes and backslashes come out escaped. For example,
// the text `1.0` becomes the JSON `"1.0"` with its quotes.
CommandResult json_string(std::string_view text) {
  return bridge::json_result(boost::json::serialize(boost::json::value(boost::json::string_view(text.data(), text.size()))));
}

CommandResult version(const FamilyServices& services, const NoArguments&, const FamilyCall&) {
  return json_string(services.app.version);
}

CommandResult name(const FamilyServices& services, const NoArguments&, const FamilyCall&) {
  return json_string(services.app.product_name);
}

CommandResult identifier(const FamilyServices& services, const NoArguments&, const FamilyCall&) {
  return json_string(services.app.identifier);
}

CommandResult orvik_version(const FamilyServices&, const NoArguments&, const FamilyCall&) {
  return json_string(shell_version);
}

CommandResult bundle_type(const FamilyServices&, const NoArguments&, const FamilyCall&) {
  // Without a known bundle type, the answer is JSON `null` rather than an empty string.
  const auto type = running_bundle_type();
  return type ? json_string(*type) : bridge::json_result("null");
}

// Always answers `true` on this platform, with no check of the services.
CommandResult supports_multiple_windows(const FamilyServices&, const NoArguments&, const FamilyCall&) {
  return bridge::json_result("true");
}

struct ExitArguments {
  std::int32_t code;
  // `code` must be present and decode as a signed 32-bit integer. Otherwise `ORVIK_TRY` returns
  // the failure from `decode`, and `exit` is not reached.
  [[nodiscard]] static Result<ExitArguments> decode(const CommandArguments& arguments) {
    auto code = ORVIK_TRY(arguments.required("code", json_reading::decode_i32));
    return ExitArguments{code};
  }
};

CommandResult exit(const FamilyServices& services, const ExitArguments& args, const FamilyCall&) {
  // The exit code is passed through unchanged to the platform.
  services.platform.end_process(args.code);
  return bridge::json_result("null");
}

CommandResult default_window_icon(const FamilyServices& services, const NoArguments&, const FamilyCall& call) {
  // With no default icon configured, the answer is `null`.
  if (!services.app.default_window_icon) return bridge::json_result("null");
  // The icon becomes an image resource in the resource table of the calling web view. The answer
  // is its numeric id as a JSON number, which later calls from that web view can use to refer to
  // it.
  const auto rid = services.resources.webview(call.caller.webview_label)
                       ->insert(std::make_shared<image::ImageResource>(*services.app.default_window_icon));
  return bridge::json_result(std::to_string(rid));
}

struct ThemeArguments {
  std::optional<platform::Theme> theme;
  [[nodiscard]] static Result<ThemeArguments> decode(const CommandArguments& arguments) {
    // `theme` may be absent, which leaves it empty. When present, it must be the string `light` or
    // `dark`. Any other string fails with a message quoting it, and a non-string fails as an
    // invalid type.
    auto theme = ORVIK_TRY(arguments.optional("theme", [](const boost::json::value& value) -> Result<platform::Theme> {
      if (!value.is_string()) return json_reading::invalid_type(value, "a string");
      if (value.get_string() == "light") return platform::Theme::light;
      if (value.get_string() == "dark") return platform::Theme::dark;
      return Failure{"unknown variant `" + std::string(value.get_string()) + "`, expected `light` or `dark`"};
    }));
    return ThemeArguments{theme};
  }
};

CommandResult set_app_theme(const FamilyServices& services, const ThemeArguments& args, const FamilyCall&) {
  // An empty theme is passed on as is. This handler is listed as running on the UI thread.
  services.platform.set_app_theme(args.theme);
  return bridge::json_result("null");
}

struct VisibleArguments {
  bool visible;
  [[nodiscard]] static Result<VisibleArguments> decode(const CommandArguments& arguments) {
    auto visible = ORVIK_TRY(arguments.required("visible", json_reading::decode_bool));
    return VisibleArguments{visible};
  }
};

// A dock, showing and hiding the whole application: none on this platform.
CommandResult set_dock_visibility(const FamilyServices&, const VisibleArguments&, const FamilyCall&) {
  return bridge::json_result("null");
}

// Shared by `app_hide` and `app_show`: both succeed and do nothing.
CommandResult no_effect(const FamilyServices&, const NoArguments&, const FamilyCall&) {
  return bridge::json_result("null");
}

// The engine here keeps one data store per data folder and names none by identifier.
CommandResult fetch_data_store_identifiers(const FamilyServices&, const NoArguments&, const FamilyCall&) {
  return bridge::json_result("[]");
}

struct UuidArguments {
  [[nodiscard]] static Result<UuidArguments> decode(const CommandArguments& arguments) {
    // The uuid is validated but not kept, so the struct stays empty. It must be an array of
    // exactly 16 elements, each a valid unsigned byte. For example, 15 elements fails with
    // `invalid length 15, expected an array of length 16`, and a 300 inside fails on that element.
    ORVIK_TRY(arguments.required("uuid", [](const boost::json::value& value) -> Result<bool> {
      if (!value.is_array()) return json_reading::invalid_type(value, "an array of length 16");
      const auto& bytes = value.get_array();
      if (bytes.size() != 16) {
        return Failure{"invalid length " + std::to_string(bytes.size()) + ", expected an array of length 16"};
      }
      for (const auto& byte : bytes) {
        ORVIK_TRY(json_reading::decode_u8(byte));
      }
      return true;
    }));
    return UuidArguments{};
  }
};

// No data store carries an identifier here, so there is none to remove.
CommandResult remove_data_store(const FamilyServices&, const UuidArguments&, const FamilyCall&) {
  return bridge::json_result("null");
}

// `register_listener` and `remove_listener` are not provided on this platform: the family base
// answers "Command … not found" for them.
constexpr std::array table = {
    bridge::command<&version>("version", RunsOn::task_runtime),
    bridge::command<&name>("name", RunsOn::task_runtime),
    bridge::command<&orvik_version>("orvik_version", RunsOn::task_runtime),
    bridge::command<&identifier>("identifier", RunsOn::task_runtime),
    bridge::command<&bundle_type>("bundle_type", RunsOn::task_runtime),
    bridge::command<&supports_multiple_windows>("supports_multiple_windows", RunsOn::task_runtime),
    bridge::command<&no_effect>("app_hide", RunsOn::task_runtime),
    bridge::command<&no_effect>("app_show", RunsOn::task_runtime),
    bridge::command<&default_window_icon>("default_window_icon", RunsOn::task_runtime),
    bridge::command<&exit>("exit", RunsOn::task_runtime),
    bridge::command<&fetch_data_store_identifiers>("fetch_data_store_identifiers", RunsOn::task_runtime),
    bridge::command<&remove_data_store>("remove_data_store", RunsOn::task_runtime),
    bridge::command<&set_app_theme>("set_app_theme", RunsOn::ui_thread),
    bridge::command<&set_dock_visibility>("set_dock_visibility", RunsOn::task_runtime),
};

}  // namespace

// Exposes the constant table as a span; the family definition and any other caller read the same
// entries.
std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  // Built on the first call as a function-local static; every later call returns the same
  // definition.
  static const FamilyDefinition definition =
      table_family("app", commands(), {.unprovided = {"register_listener", "remove_listener"}});
  return definition;
}

}  // namespace orvik::services::app
