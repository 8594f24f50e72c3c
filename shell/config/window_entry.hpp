#pragma once
// One window entry of the configuration record. The same record is the option object that page
// script passes to the window-creating commands, so its JSON keys, aliases and defaults are an
// external format (see window_entry_parser.hpp).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvik::config {

// Where a web view starts. Text that parses as an absolute address is external (http, https) or
// a custom-scheme address; anything else is the path of a local page served by the app scheme.
struct WebviewUrl {
  enum class Kind { app, external, custom_protocol };
  Kind kind = Kind::app;
  std::string text = "index.html";  // the path for `app`, the whole address otherwise

  static WebviewUrl classify(std::string text);
  friend bool operator==(const WebviewUrl&, const WebviewUrl&) = default;
};

enum class Theme { light, dark };
enum class TitleBarStyle { visible, transparent, overlay };
enum class BackgroundThrottling { disabled, suspend, throttle };
enum class ScrollBarStyle { standard, fluent_overlay };

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// Either a flag or a margin (whole physical pixels).
struct PreventOverflow {
  bool enabled = true;
  std::optional<std::array<std::uint32_t, 2>> margin;  // width, height
  friend bool operator==(const PreventOverflow&, const PreventOverflow&) = default;
};

struct LogicalPoint {
  double x = 0, y = 0;
  friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

struct WindowEffects {
  std::vector<std::string> effects;
  std::optional<std::string> state;
  std::optional<double> radius;
  std::optional<Color> color;
  std::optional<bool> interactive;
  friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

struct WindowEntry {
  std::string label = "main";
  bool create = true;
  WebviewUrl url;
  std::optional<std::string> user_agent;
  bool drag_drop_enabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<PreventOverflow> prevent_overflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Orvik App";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_bottom = false;
  bool always_on_top = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<std::string> window_classname;
  bool no_redirection_bitmap = false;
  std::optional<Theme> theme;
  TitleBarStyle title_bar_style = TitleBarStyle::visible;
  std::optional<LogicalPoint> traffic_light_position;
  bool hidden_title = false;
  bool accept_first_mouse = false;
  std::optional<std::string> tabbing_identifier;
  std::optional<std::string> additional_browser_args;
  bool shadow = true;
  std::optional<WindowEffects> window_effects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  std::optional<Color> background_color;
  std::optional<BackgroundThrottling> background_throttling;
  bool javascript_disabled = false;
  bool allow_link_preview = true;
  bool disable_input_accessory_view = false;
  std::optional<std::string> data_directory;
  std::optional<std::array<std::uint8_t, 16>> data_store_identifier;
  ScrollBarStyle scroll_bar_style = ScrollBarStyle::standard;
  bool limit_navigations_to_app_bound_domains = false;
  std::optional<std::string> activity_name;
  std::optional<std::string> created_by_activity_name;
  std::optional<std::string> requested_by_scene_identifier;
  bool general_autofill_enabled = true;

  friend bool operator==(const WindowEntry&, const WindowEntry&) = default;
};

}  // namespace orvik::config
