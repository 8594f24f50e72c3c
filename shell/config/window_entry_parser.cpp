/*
 * Reads one window entry from a JSON object, or from its text, into a WindowEntry, rejecting
 * unknown keys, a field given twice and values of the wrong shape. Each accepted key maps through
 * the entry_fields table to a reader function. read_member makes one reader per WindowEntry
 * member, and the overloaded read_into picks the value reader by member type, with optional
 * members also taking null. parse_window_entry walks the object's members in order and tracks
 * which fields are already set. parse_window_entry_text first checks the raw text for repeated
 * keys, then parses it and passes the value on.
 */
#include "config/window_entry_parser.hpp"

#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>

#include <boost/json/parse.hpp>

#include "config/color_value.hpp"
#include "config/duplicate_keys.hpp"
#include "support/json_reading.hpp"
#include "config/window_value_forms.hpp"
#include "support/try.hpp"

namespace orvik::config {

namespace json = boost::json;
using namespace json_reading;

namespace {

// One reader per value type of the entry; `std::optional<T>` adds "null means absent".
Status read_into(const json::value& value, bool& out) {
  // The three plain kinds go through decode_bool, decode_f64 and decode_string. Every other member
  // type has a read_* function returning a Result, which assign unpacks.
  out = ORVIK_TRY(decode_bool(value));
  return {};
}
Status read_into(const json::value& value, double& out) {
  out = ORVIK_TRY(decode_f64(value));
  return {};
}
Status read_into(const json::value& value, std::string& out) {
  out = ORVIK_TRY(decode_string(value));
  return {};
}

// Shared by each read_into overload below whose value reader returns a Result, so each of those
// overloads stays one line.
template <class T>
Status assign(Result<T> parsed, T& out) {
  out = ORVIK_TRY(std::move(parsed));
  return {};
}

Status read_into(const json::value& value, WebviewUrl& out) { return assign(read_webview_url(value), out); }
Status read_into(const json::value& value, Theme& out) { return assign(read_theme(value), out); }
Status read_into(const json::value& value, TitleBarStyle& out) { return assign(read_title_bar_style(value), out); }
Status read_into(const json::value& value, BackgroundThrottling& out) {
  return assign(read_background_throttling(value), out);
}
Status read_into(const json::value& value, ScrollBarStyle& out) { return assign(read_scroll_bar_style(value), out); }
Status read_into(const json::value& value, PreventOverflow& out) { return assign(read_prevent_overflow(value), out); }
Status read_into(const json::value& value, LogicalPoint& out) { return assign(read_logical_point(value), out); }
Status read_into(const json::value& value, WindowEffects& out) { return assign(read_window_effects(value), out); }
Status read_into(const json::value& value, Color& out) { return assign(read_color(value), out); }
Status read_into(const json::value& value, std::array<std::uint8_t, 16>& out) {
  return assign(read_data_store_identifier(value), out);
}

// Null clears the member. Any other value is read into a fresh T and stored only once its reader
// succeeds, so a failing read never leaves a half-written member. T must therefore be
// default-constructible.
template <class T>
Status read_into(const json::value& value, std::optional<T>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  T parsed{};
  if (auto status = read_into(value, parsed); !status) return status;
  out = std::move(parsed);
  return {};
}

// The member pointer is a template argument, so each instantiation is a plain function that
// matches Reader and can sit in the constexpr table. Overload resolution on the member's type
// picks which read_into runs.
template <auto member>
Status read_member(const json::value& value, WindowEntry& entry) {
  return read_into(value, entry.*member);
}

// proxyUrl is read by read_proxy_url rather than the plain string reader, so it cannot go through
// read_member. Null still clears it, as it does for the other optional members.
Status read_proxy_url_member(const json::value& value, WindowEntry& entry) {
  if (value.is_null()) {
    entry.proxy_url.reset();
    return {};
  }
  entry.proxy_url = ORVIK_TRY(read_proxy_url(value));
  return {};
}

using Reader = Status (*)(const json::value&, WindowEntry&);

// All spellings of one field share its table index, and parse_window_entry's duplicate tracking
// counts that index. An empty alias means the field has no such spelling.
struct Field {
  std::string_view name;       // the main form, named in "duplicate field"
  std::string_view alias;      // kebab-case, listed before the main form
  std::string_view alias_after;  // a further alias, listed after the main form
  Reader read;
};

// In the order of the accepted-keys list of the "unknown field" failure.
constexpr Field entry_fields[] = {
    {"label", {}, {}, &read_member<&WindowEntry::label>},
    {"create", {}, {}, &read_member<&WindowEntry::create>},
    {"url", {}, {}, &read_member<&WindowEntry::url>},
    {"userAgent", "user-agent", {}, &read_member<&WindowEntry::user_agent>},
    {"dragDropEnabled", "drag-drop-enabled", {}, &read_member<&WindowEntry::drag_drop_enabled>},
    {"center", {}, {}, &read_member<&WindowEntry::center>},
    {"x", {}, {}, &read_member<&WindowEntry::x>},
    {"y", {}, {}, &read_member<&WindowEntry::y>},
    {"width", {}, {}, &read_member<&WindowEntry::width>},
    {"height", {}, {}, &read_member<&WindowEntry::height>},
    {"minWidth", "min-width", {}, &read_member<&WindowEntry::min_width>},
    {"minHeight", "min-height", {}, &read_member<&WindowEntry::min_height>},
    {"maxWidth", "max-width", {}, &read_member<&WindowEntry::max_width>},
    {"maxHeight", "max-height", {}, &read_member<&WindowEntry::max_height>},
    {"preventOverflow", "prevent-overflow", {}, &read_member<&WindowEntry::prevent_overflow>},
    {"resizable", {}, {}, &read_member<&WindowEntry::resizable>},
    {"maximizable", {}, {}, &read_member<&WindowEntry::maximizable>},
    {"minimizable", {}, {}, &read_member<&WindowEntry::minimizable>},
    {"closable", {}, {}, &read_member<&WindowEntry::closable>},
    {"title", {}, {}, &read_member<&WindowEntry::title>},
    {"fullscreen", {}, {}, &read_member<&WindowEntry::fullscreen>},
    {"focus", {}, {}, &read_member<&WindowEntry::focus>},
    {"focusable", {}, {}, &read_member<&WindowEntry::focusable>},
    {"transparent", {}, {}, &read_member<&WindowEntry::transparent>},
    {"maximized", {}, {}, &read_member<&WindowEntry::maximized>},
    {"visible", {}, {}, &read_member<&WindowEntry::visible>},
    {"decorations", {}, {}, &read_member<&WindowEntry::decorations>},
    {"alwaysOnBottom", "always-on-bottom", {}, &read_member<&WindowEntry::always_on_bottom>},
    {"alwaysOnTop", "always-on-top", {}, &read_member<&WindowEntry::always_on_top>},
    {"visibleOnAllWorkspaces", "visible-on-all-workspaces", {}, &read_member<&WindowEntry::visible_on_all_workspaces>},
    {"contentProtected", "content-protected", {}, &read_member<&WindowEntry::content_protected>},
    {"skipTaskbar", "skip-taskbar", {}, &read_member<&WindowEntry::skip_taskbar>},
    {"windowClassname", {}, {}, &read_member<&WindowEntry::window_classname>},
    {"noRedirectionBitmap", "no-redirection-bitmap", {}, &read_member<&WindowEntry::no_redirection_bitmap>},
    {"theme", {}, {}, &read_member<&WindowEntry::theme>},
    {"titleBarStyle", "title-bar-style", {}, &read_member<&WindowEntry::title_bar_style>},
    {"trafficLightPosition", "traffic-light-position", {}, &read_member<&WindowEntry::traffic_light_position>},
    {"hiddenTitle", "hidden-title", {}, &read_member<&WindowEntry::hidden_title>},
    {"acceptFirstMouse", "accept-first-mouse", {}, &read_member<&WindowEntry::accept_first_mouse>},
    {"tabbingIdentifier", "tabbing-identifier", {}, &read_member<&WindowEntry::tabbing_identifier>},
    {"additionalBrowserArgs", "additional-browser-args", {}, &read_member<&WindowEntry::additional_browser_args>},
    {"shadow", {}, {}, &read_member<&WindowEntry::shadow>},
    {"windowEffects", "window-effects", {}, &read_member<&WindowEntry::window_effects>},
    {"incognito", {}, {}, &read_member<&WindowEntry::incognito>},
    {"parent", {}, {}, &read_member<&WindowEntry::parent>},
    {"proxyUrl", "proxy-url", {}, &read_proxy_url_member},
    {"zoomHotkeysEnabled", "zoom-hotkeys-enabled", {}, &read_member<&WindowEntry::zoom_hotkeys_enabled>},
    {"browserExtensionsEnabled", "browser-extensions-enabled", {}, &read_member<&WindowEntry::browser_extensions_enabled>},
    {"useHttpsScheme", "use-https-scheme", {}, &read_member<&WindowEntry::use_https_scheme>},
    {"devtools", {}, {}, &read_member<&WindowEntry::devtools>},
    {"backgroundColor", "background-color", {}, &read_member<&WindowEntry::background_color>},
    {"backgroundThrottling", "background-throttling", {}, &read_member<&WindowEntry::background_throttling>},
    {"javascriptDisabled", "javascript-disabled", {}, &read_member<&WindowEntry::javascript_disabled>},
    {"allowLinkPreview", "allow-link-preview", {}, &read_member<&WindowEntry::allow_link_preview>},
    {"disableInputAccessoryView", "disable-input-accessory-view", "disable_input_accessory_view",
     &read_member<&WindowEntry::disable_input_accessory_view>},
    {"dataDirectory", "data-directory", {}, &read_member<&WindowEntry::data_directory>},
    {"dataStoreIdentifier", "data-store-identifier", {}, &read_member<&WindowEntry::data_store_identifier>},
    {"scrollBarStyle", "scroll-bar-style", {}, &read_member<&WindowEntry::scroll_bar_style>},
    {"limitNavigationsToAppBoundDomains", "limit-navigations-to-app-bound-domains", {},
     &read_member<&WindowEntry::limit_navigations_to_app_bound_domains>},
    {"activityName", "activity-name", {}, &read_member<&WindowEntry::activity_name>},
    {"createdByActivityName", "created-by-activity-name", {}, &read_member<&WindowEntry::created_by_activity_name>},
    {"requestedBySceneIdentifier", "requested-by-scene-identifier", {},
     &read_member<&WindowEntry::requested_by_scene_identifier>},
    {"generalAutofillEnabled", "general-autofill-enabled", {}, &read_member<&WindowEntry::general_autofill_enabled>},
};
// Sizes the seen bitset at one bit per table row, so adding a row extends it too.
constexpr std::size_t field_count = std::size(entry_fields);

std::optional<std::size_t> find_field(std::string_view key) {
  for (std::size_t i = 0; i < field_count; ++i) {
    const auto& field = entry_fields[i];
    // The empty checks keep an empty key from matching a field that has no alias; without them, ""
    // would be taken as `label`. The scan is linear and the first match wins. Only
    // disableInputAccessoryView has an alias_after, its snake_case form.
    if (key == field.name || (!field.alias.empty() && key == field.alias) ||
        (!field.alias_after.empty() && key == field.alias_after))
      return i;
  }
  return std::nullopt;
}

// "`label`, `create`, …": every accepted key form.
const std::string& accepted_keys_text() {
  // Built on the first unknown key and kept from then on. Each field contributes its alias, main
  // name, then alias_after, giving "`label`, `create`, `url`, `user-agent`, `userAgent`, …".
  static const std::string text = [] {
    std::string list;
    auto add = [&list](std::string_view name) {
      // Skipping empty forms keeps fields without aliases from adding empty "``" entries.
      if (name.empty()) return;
      if (!list.empty()) list += ", ";
      list += "`";
      list += name;
      list += "`";
    };
    for (const auto& field : entry_fields) {
      add(field.alias);
      add(field.name);
      add(field.alias_after);
    }
    return list;
  }();
  return text;
}

}  // namespace

Result<WindowEntry> parse_window_entry(const json::value& input) {
  const auto* object = input.if_object();
  // Anything but an object fails here: an array gives "invalid type: sequence, expected struct
  // WindowEntry".
  if (!object) return invalid_type(input, "struct WindowEntry");

  // Filled privately and handed out only when every key was read.
  WindowEntry entry;
  // Fields are marked by table index rather than by key. Two spellings of one field, such as
  // "userAgent" and "user-agent", therefore count as a duplicate, reported under the main name
  // userAgent.
  std::bitset<field_count> seen;
  for (const auto& member : *object) {
    const std::string_view key(member.key().data(), member.key().size());
    const auto index = find_field(key);
    // An unrecognized key ends the read at once, and the failure lists every accepted spelling.
    if (!index) return Failure{"unknown field `" + std::string(key) + "`, expected one of " + accepted_keys_text()};
    if (seen.test(*index)) return duplicate_field(entry_fields[*index].name);
    seen.set(*index);
    // Members are read in the object's order. Fields that are never named keep WindowEntry's
    // defaults, such as width 800 and title "Orvik App".
    ORVIK_TRY(entry_fields[*index].read(member.value(), entry));
  }
  return entry;
}

Result<WindowEntry> parse_window_entry_text(std::string_view text) {
  // Repeated keys are searched for in the raw text at every depth, so one inside windowEffects
  // also fails, for example as "duplicate field `radius`". The search stops at the first
  // duplicate, so a duplicate before a syntax error is what gets reported. Malformed text without
  // a duplicate fails in parse_input instead.
  if (auto duplicate = first_duplicate_key(text)) return duplicate_field(*duplicate);
  const auto value = ORVIK_TRY(parse_input(text));
  return parse_window_entry(value);
}

}  // namespace orvik::config
