/*
 * Implements the `window` command family: each entry of a fixed table pairs a command name with a
 * handler that takes decoded argument shapes, finds the addressed window through with_window, and
 * either reads its WindowState into JSON text or applies one or more WindowChange values. Reads go
 * through read_state with a per-row Placement and a formatter. Most changes go through
 * change_window, while handlers that must convert sizes or positions capture the raw value and
 * convert it with the window's scale factor inside the lambda. family() builds the definition once
 * and wraps the table with the page script and the names this platform does not provide.
 */
#include "services/window/window_family.hpp"

#include <array>
#include <string>

#include "services/image/image_resource.hpp"
#include "services/window/page_script.hpp"
#include "services/window/ui_hop.hpp"
#include "services/window/window_arguments.hpp"
#include "services/window/window_creation.hpp"
#include "services/window/window_shapes.hpp"

namespace orvik::services::window {

namespace {

using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;
using platform::Placement;
using platform::WindowChange;
using platform::WindowFlag;
using platform::WindowState;
namespace change = platform::window_change;

// The JSON null answer that every change command returns on success, and that the toggles return
// when they leave the window unchanged.
CommandResult null_result() { return bridge::json_result("null"); }

// ---- reads ----

using StateReader = std::string (*)(const WindowState&);

// Most reads leave out where the window is, which would cost the window system round trips.
template <StateReader Read, Placement Where = Placement::skipped>
CommandResult read_state(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  // Only inner_position, outer_position and outer_size ask for Placement::read. Every other read,
  // including inner_size and all flag rows, uses the default Placement::skipped.
  return with_window(services, call, args.label,
                     [](platform::Window& window) { return bridge::json_result(Read(window.state(Where))); });
}

// Each formatter turns one WindowState field into JSON text. The position and size formatters also
// pass the state's scale factor to the shape helpers.
std::string title_of(const WindowState& state) { return string_json(state.title); }
std::string theme_of(const WindowState& state) { return theme_json(state.theme); }
std::string scale_of(const WindowState& state) { return float_json(state.scale_factor); }
std::string inner_position_of(const WindowState& s) { return position_json(s.inner.position, s.scale_factor); }
std::string outer_position_of(const WindowState& s) { return position_json(s.outer.position, s.scale_factor); }
std::string inner_size_of(const WindowState& s) { return size_json(s.inner.size, s.scale_factor); }
std::string outer_size_of(const WindowState& s) { return size_json(s.outer.size, s.scale_factor); }

// Each instantiation reads one bool member through a pointer-to-member and yields the bare JSON
// literal `true` or `false`.
template <bool WindowState::*Member>
std::string flag_of(const WindowState& state) {
  return state.*Member ? "true" : "false";
}

// Builds a table row for a flag read. It keeps the default Placement::skipped, so none of the is_*
// reads asks where the window is.
template <bool WindowState::*Member>
constexpr auto flag_row(std::string_view name) {
  return bridge::command<&read_state<&flag_of<Member>>>(name, RunsOn::task_runtime);
}

// Chooses the monitor from the platform's monitor list by the window's outer bounds.
CommandResult current_monitor(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_window(services, call, args.label, [&services](platform::Window& window) {
    return bridge::json_result(optional_monitor_json(monitor_of(services.platform.monitors(), window.state().outer)));
  });
}

CommandResult primary_monitor(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  // The window is looked up but not used; the answer depends only on the platform's monitor list.
  return with_window(services, call, args.label, [&services](platform::Window&) {
    return bridge::json_result(optional_monitor_json(primary_of(services.platform.monitors())));
  });
}

CommandResult monitor_from_point(const FamilyServices& services, const PointArguments& args, const FamilyCall& call) {
  // The coordinates are copied into the lambda, so it does not refer back to the decoded
  // arguments.
  return with_window(services, call, args.label, [&services, x = args.x, y = args.y](platform::Window&) {
    return bridge::json_result(optional_monitor_json(monitor_at(services.platform.monitors(), x, y)));
  });
}

CommandResult available_monitors(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_window(services, call, args.label, [&services](platform::Window&) {
    // The array is built by hand. The buffer holds only "[" until the first monitor is written, so
    // a comma goes before every later entry: two monitors give "[m1,m2]", and none give "[]".
    std::string json = "[";
    for (const auto& monitor : services.platform.monitors()) {
      if (json.size() > 1) json += ",";
      json += monitor_json(monitor);
    }
    return bridge::json_result(json + "]");
  });
}

CommandResult cursor_position(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_window(services, call, args.label, [&services](platform::Window& window) -> CommandResult {
    auto position = services.platform.cursor_position();
    // An empty result from the platform becomes a runtime failure and not a JSON null.
    if (!position) return bridge::runtime_failure("failed to get cursor position");
    // The platform position is multiplied by the window's scale factor. For example, a cursor at
    // (100, 50) with scale 2 is reported as (200, 100).
    const double scale = window.scale_factor();
    return bridge::json_result(cursor_json({position->x * scale, position->y * scale}));
  });
}

// Needs no window, so it skips with_window and lists the label of every window the host holds,
// using the same comma rule as available_monitors.
CommandResult get_all_windows(const FamilyServices& services, const bridge::NoArguments&, const FamilyCall&) {
  std::string json = "[";
  for (const auto& window : services.host.windows()) {
    if (json.size() > 1) json += ",";
    json += string_json(window.label);
  }
  return bridge::json_result(json + "]");
}

// Double clicks on drag regions: a window the user may not resize stays as it is, and one that
// may not be maximized can still be restored.
CommandResult internal_toggle_maximize(const FamilyServices& services, const LabelArguments& args,
                                       const FamilyCall& call) {
  // Case by case: a window that is not resizable is left alone; a maximized one is always
  // unmaximized, even if not maximizable; an unmaximized one is maximized only when it is
  // maximizable.
  return with_window(services, call, args.label, [](platform::Window& window) {
    const WindowState state = window.state(Placement::skipped);
    if (!state.resizable) return null_result();
    if (state.maximized) {
      window.apply(change::Flag{WindowFlag::maximized, false});
    } else if (state.maximizable) {
      window.apply(change::Flag{WindowFlag::maximized, true});
    }
    return null_result();
  });
}

CommandResult toggle_maximize(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_window(services, call, args.label, [](platform::Window& window) {
    // Unlike internal_toggle_maximize, this toggle ignores resizable and maximizable. It reads the
    // current maximized flag and applies its opposite.
    window.apply(change::Flag{WindowFlag::maximized, !window.state(Placement::skipped).maximized});
    return null_result();
  });
}

// ---- changes ----

CommandResult change_window(const FamilyServices& services, const FamilyCall& call, const std::optional<std::string>& label,
                    WindowChange window_change) {
  // The change is moved into the lambda, so the lambda owns it for as long as with_window keeps
  // it.
  return with_window(services, call, label, [window_change = std::move(window_change)](platform::Window& window) {
    window.apply(window_change);
    return null_result();
  });
}

using BoolArguments = ValueArguments<bool, &json_reading::decode_bool>;

// The flag's new value comes from the page's `value`. switch_flag below fixes it at compile time
// instead.
template <WindowFlag Flag>
CommandResult set_flag(const FamilyServices& services, const BoolArguments& args, const FamilyCall& call) {
  return change_window(services, call, args.label, change::Flag{Flag, args.value});
}

template <WindowFlag Flag>
constexpr auto flag_setter(std::string_view name) {
  return bridge::command<&set_flag<Flag>>(name, RunsOn::task_runtime);
}

// Commands such as maximize and hide use this switch, and their only argument is the label.
template <WindowFlag Flag, bool On>
CommandResult switch_flag(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return change_window(services, call, args.label, change::Flag{Flag, On});
}

template <WindowFlag Flag, bool On>
constexpr auto flag_switch(std::string_view name) {
  return bridge::command<&switch_flag<Flag, On>>(name, RunsOn::task_runtime);
}

// A change that takes no value.
template <class Change>
CommandResult plain_change(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  // The change is default-constructed, so the commands center, set_focus and start_dragging carry
  // no payload.
  return change_window(services, call, args.label, Change{});
}

CommandResult set_title(const FamilyServices& services, const ValueArguments<std::string, &json_reading::decode_string>& args,
                        const FamilyCall& call) {
  return change_window(services, call, args.label, change::Title{args.value});
}

CommandResult request_user_attention(const FamilyServices& services,
                                     const OptionalValueArguments<platform::AttentionKind, &decode_attention>& args,
                                     const FamilyCall& call) {
  // A null or absent `value` reaches the change as an empty optional.
  return change_window(services, call, args.label, change::RequestAttention{args.value});
}

CommandResult close(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  // The user's close path: the page's close-requested listeners may keep the window open.
  return with_window(services, call, args.label, [](platform::Window& window) {
    window.close();  // the window may be gone now
    return null_result();
  });
}

CommandResult destroy(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_window(services, call, args.label, [](platform::Window& window) {
    // Ends the window through destroy(), not the close() path above, and answers null.
    window.destroy();
    return null_result();
  });
}

CommandResult set_size(const FamilyServices& services, const ValueArguments<SizeValue, &decode_size>& args,
                       const FamilyCall& call) {
  // The value is converted inside the lambda, so a physical size is divided by the scale factor
  // the window has when the change is applied.
  return with_window(services, call, args.label, [value = args.value](platform::Window& window) {
    window.apply(change::Size{logical_size(value, window.scale_factor())});
    return null_result();
  });
}

template <class Change>
CommandResult set_size_limit(const FamilyServices& services,
                             const OptionalValueArguments<SizeValue, &decode_size>& args, const FamilyCall& call) {
  // A null `value` leaves size empty, so the limit is applied as an empty optional. The same
  // template serves set_min_size and set_max_size.
  return with_window(services, call, args.label, [value = args.value](platform::Window& window) {
    std::optional<web::Size> size;
    if (value) size = logical_size(*value, window.scale_factor());
    window.apply(Change{size});
    return null_result();
  });
}

CommandResult set_size_constraints(const FamilyServices& services,
                                   const ValueArguments<SizeConstraints, &decode_size_constraints>& args,
                                   const FamilyCall& call) {
  return with_window(services, call, args.label, [value = args.value](platform::Window& window) {
    const double scale = window.scale_factor();
    // A side the page left null takes the fallback `otherwise` instead of a converted length.
    const auto length = [scale](const std::optional<PixelUnit>& unit, double otherwise) {
      return unit ? logical_length(*unit, scale) : otherwise;
    };
    std::optional<web::Size> min;
    std::optional<web::Size> max;
    // The minimum is set only when at least one min side is given, and a missing side becomes 0.
    // For example, {minWidth: {Logical: 200}} gives a minimum of 200 × 0 and leaves max empty.
    if (value.min_width || value.min_height) min = web::Size{length(value.min_width, 0), length(value.min_height, 0)};
    if (value.max_width || value.max_height) {
      // 4294967295 is the largest unsigned 32-bit value. A missing max side falls back to it so
      // that it does not limit that side.
      constexpr double unbounded = 4294967295.0;
      max = web::Size{length(value.max_width, unbounded), length(value.max_height, unbounded)};
    }
    // Both limits are always applied, so a call replaces both. A constraints object with no sides
    // clears the minimum and the maximum.
    window.apply(change::MinSize{min});
    window.apply(change::MaxSize{max});
    return null_result();
  });
}

CommandResult set_position(const FamilyServices& services, const ValueArguments<PositionValue, &decode_position>& args,
                           const FamilyCall& call) {
  return with_window(services, call, args.label, [value = args.value](platform::Window& window) {
    window.apply(change::Position{logical_position(value, window.scale_factor())});
    return null_result();
  });
}

CommandResult set_fullscreen_on_monitor(const FamilyServices& services,
                                        const ValueArguments<std::string, &json_reading::decode_string>& args,
                                        const FamilyCall& call) {
  // Takes the first monitor whose name equals the page's string exactly.
  return with_window(services, call, args.label, [&services, name = args.value](platform::Window& window) {
    for (const auto& monitor : services.platform.monitors()) {
      if (monitor.name != name) continue;
      // The window is moved to the monitor's position before fullscreen is switched on, so the
      // window is on that monitor when it goes fullscreen.
      window.apply(change::Position{monitor.bounds.position});
      window.apply(change::Flag{WindowFlag::fullscreen, true});
      return null_result();
    }
    // Reached only when no monitor has the given name. The window is then left unchanged.
    return bridge::runtime_failure("failed to get monitor");
  });
}

CommandResult set_cursor_icon(const FamilyServices& services,
                              const ValueArguments<platform::CursorIcon, &decode_cursor_icon>& args,
                              const FamilyCall& call) {
  return change_window(services, call, args.label, change::CursorIconChange{args.value});
}

CommandResult set_cursor_position(const FamilyServices& services,
                                  const ValueArguments<PositionValue, &decode_position>& args, const FamilyCall& call) {
  return with_window(services, call, args.label, [value = args.value](platform::Window& window) {
    // The position is converted with the scale factor of the addressed window, not of the screen.
    window.apply(change::CursorPosition{logical_position(value, window.scale_factor())});
    return null_result();
  });
}

CommandResult start_resize_dragging(const FamilyServices& services,
                                    const ValueArguments<platform::ResizeDirection, &decode_resize_direction>& args,
                                    const FamilyCall& call) {
  return change_window(services, call, args.label, change::StartResizeDragging{args.value});
}

CommandResult set_badge_count(const FamilyServices& services,
                              const OptionalValueArguments<std::int64_t, &json_reading::decode_i64>& args,
                              const FamilyCall& call) {
  // A null count reaches the change as an empty optional.
  return change_window(services, call, args.label, change::BadgeCount{args.value});
}

CommandResult set_progress_bar(const FamilyServices& services, const ValueArguments<ProgressValue, &decode_progress>& args,
                               const FamilyCall& call) {
  // The status and the optional progress from decode_progress are passed on as separate fields.
  return change_window(services, call, args.label, change::ProgressBar{args.value.status, args.value.progress});
}

// Overlay icons have no equivalent on this desktop: the window is addressed, nothing changes.
CommandResult set_overlay_icon(const FamilyServices& services,
                               const OptionalValueArguments<boost::json::value, &json_reading::decode_json>& args,
                               const FamilyCall& call) {
  // The value is still decoded as JSON, so a call without a valid `value` fails before this lambda
  // is reached.
  return with_window(services, call, args.label, [](platform::Window&) { return null_result(); });
}

// The window icon: an image of the caller's resource table, read once the window is found.
CommandResult set_icon(const FamilyServices& services,
                       const ValueArguments<boost::json::value, &json_reading::decode_json>& args, const FamilyCall& call) {
  // The resource table belongs to the calling web view, not to the target window. It is fetched
  // before the lookup, and the lambda keeps a copy of the handle.
  auto table = services.resources.webview(call.caller.webview_label);
  return with_window(services, call, args.label, [&args, table](platform::Window& window) -> CommandResult {
    auto image = image::image_argument(args.value, *table);
    // An image argument the table cannot resolve is refused with the image reader's message, and
    // the icon stays unchanged.
    if (!image) return refused(std::move(image).error());
    window.apply(change::Icon{std::move(*image)});
    return null_result();
  });
}

// Window effects (blur, acrylic) do not exist on this desktop: the window is addressed, nothing
// changes.
CommandResult set_effects(const FamilyServices& services,
                          const OptionalValueArguments<boost::json::value, &decode_object>& args,
                          const FamilyCall& call) {
  // decode_object still rejects anything that is neither an object nor null before the window is
  // addressed.
  return with_window(services, call, args.label, [](platform::Window&) { return null_result(); });
}

Result<std::string> decode_title_bar_style(const boost::json::value& value) {
  // A value that is not a string returns decode_string's error unchanged.
  auto style = json_reading::decode_string(value);
  if (!style) return style;
  // Only the three listed style names pass. Any other string is refused with the accepted set in
  // the message.
  if (*style != "visible" && *style != "transparent" && *style != "overlay") {
    return json_reading::invalid_value(value, "one of `visible`, `transparent`, `overlay`");
  }
  return style;
}

CommandResult set_title_bar_style(const FamilyServices& services,
                                  const ValueArguments<std::string, &decode_title_bar_style>& args,
                                  const FamilyCall& call) {
  return change_window(services, call, args.label, change::TitleBarStyle{args.value});
}

CommandResult set_background_color(const FamilyServices& services,
                                   const OptionalValueArguments<platform::Rgba, &decode_color>& args,
                                   const FamilyCall& call) {
  // A null colour reaches the change as an empty optional.
  return change_window(services, call, args.label, change::BackgroundColor{args.value});
}

CommandResult set_theme(const FamilyServices& services,
                        const OptionalValueArguments<platform::Theme, &decode_theme>& args, const FamilyCall& call) {
  // A null theme reaches the change as an empty optional.
  return change_window(services, call, args.label, change::ThemeChange{args.value});
}

CommandResult create(const FamilyServices& services, const CreateArguments& args, const FamilyCall&) {
  // The caller is ignored. The label checks and the creation happen in create_window_from_entry.
  return create_window_from_entry(services, args.options);
}

// Every row in the table below runs on the task runtime.
constexpr auto task = RunsOn::task_runtime;

// Each row pairs a command name with its handler and with the runtime it runs on.
constexpr std::array table = {
    // Granted reads.
    bridge::command<&read_state<&title_of>>("title", task),
    bridge::command<&read_state<&theme_of>>("theme", task),
    bridge::command<&read_state<&scale_of>>("scale_factor", task),
    bridge::command<&read_state<&inner_position_of, Placement::read>>("inner_position", task),
    bridge::command<&read_state<&outer_position_of, Placement::read>>("outer_position", task),
    bridge::command<&read_state<&inner_size_of>>("inner_size", task),
    bridge::command<&read_state<&outer_size_of, Placement::read>>("outer_size", task),
    flag_row<&WindowState::fullscreen>("is_fullscreen"),
    flag_row<&WindowState::minimized>("is_minimized"),
    flag_row<&WindowState::maximized>("is_maximized"),
    flag_row<&WindowState::focused>("is_focused"),
    flag_row<&WindowState::decorated>("is_decorated"),
    flag_row<&WindowState::resizable>("is_resizable"),
    flag_row<&WindowState::maximizable>("is_maximizable"),
    flag_row<&WindowState::minimizable>("is_minimizable"),
    flag_row<&WindowState::closable>("is_closable"),
    flag_row<&WindowState::visible>("is_visible"),
    flag_row<&WindowState::enabled>("is_enabled"),
    flag_row<&WindowState::always_on_top>("is_always_on_top"),
    bridge::command<&current_monitor>("current_monitor", task),
    bridge::command<&primary_monitor>("primary_monitor", task),
    bridge::command<&monitor_from_point>("monitor_from_point", task),
    bridge::command<&available_monitors>("available_monitors", task),
    bridge::command<&cursor_position>("cursor_position", task),
    bridge::command<&get_all_windows>("get_all_windows", task),
    bridge::command<&internal_toggle_maximize>("internal_toggle_maximize", task),
    // Not granted in this program; they answer whenever a grant allows them.
    bridge::command<&create>("create", task),
    bridge::command<&plain_change<change::Center>>("center", task),
    bridge::command<&request_user_attention>("request_user_attention", task),
    flag_setter<WindowFlag::resizable>("set_resizable"),
    flag_setter<WindowFlag::maximizable>("set_maximizable"),
    flag_setter<WindowFlag::minimizable>("set_minimizable"),
    flag_setter<WindowFlag::closable>("set_closable"),
    bridge::command<&set_title>("set_title", task),
    flag_switch<WindowFlag::maximized, true>("maximize"),
    flag_switch<WindowFlag::maximized, false>("unmaximize"),
    flag_switch<WindowFlag::minimized, true>("minimize"),
    flag_switch<WindowFlag::minimized, false>("unminimize"),
    bridge::command<&toggle_maximize>("toggle_maximize", task),
    flag_switch<WindowFlag::visible, true>("show"),
    flag_switch<WindowFlag::visible, false>("hide"),
    bridge::command<&close>("close", task),
    bridge::command<&destroy>("destroy", task),
    flag_setter<WindowFlag::decorations>("set_decorations"),
    flag_setter<WindowFlag::shadow>("set_shadow"),
    bridge::command<&set_effects>("set_effects", task),
    flag_setter<WindowFlag::always_on_top>("set_always_on_top"),
    flag_setter<WindowFlag::always_on_bottom>("set_always_on_bottom"),
    flag_setter<WindowFlag::content_protected>("set_content_protected"),
    bridge::command<&set_size>("set_size", task),
    bridge::command<&set_size_limit<change::MinSize>>("set_min_size", task),
    bridge::command<&set_size_limit<change::MaxSize>>("set_max_size", task),
    bridge::command<&set_size_constraints>("set_size_constraints", task),
    bridge::command<&set_position>("set_position", task),
    flag_setter<WindowFlag::fullscreen>("set_fullscreen"),
    bridge::command<&set_fullscreen_on_monitor>("set_fullscreen_on_monitor", task),
    flag_setter<WindowFlag::simple_fullscreen>("set_simple_fullscreen"),
    bridge::command<&plain_change<change::Focus>>("set_focus", task),
    flag_setter<WindowFlag::focusable>("set_focusable"),
    flag_setter<WindowFlag::skip_taskbar>("set_skip_taskbar"),
    flag_setter<WindowFlag::cursor_grab>("set_cursor_grab"),
    flag_setter<WindowFlag::cursor_visible>("set_cursor_visible"),
    bridge::command<&set_cursor_icon>("set_cursor_icon", task),
    bridge::command<&set_cursor_position>("set_cursor_position", task),
    flag_setter<WindowFlag::ignore_cursor_events>("set_ignore_cursor_events"),
    bridge::command<&plain_change<change::StartDragging>>("start_dragging", task),
    bridge::command<&start_resize_dragging>("start_resize_dragging", task),
    bridge::command<&set_badge_count>("set_badge_count", task),
    bridge::command<&set_progress_bar>("set_progress_bar", task),
    bridge::command<&set_overlay_icon>("set_overlay_icon", task),
    bridge::command<&set_icon>("set_icon", task),
    flag_setter<WindowFlag::visible_on_all_workspaces>("set_visible_on_all_workspaces"),
    bridge::command<&set_title_bar_style>("set_title_bar_style", task),
    bridge::command<&set_background_color>("set_background_color", task),
    bridge::command<&set_theme>("set_theme", task),
    flag_setter<WindowFlag::enabled>("set_enabled"),
};

}  // namespace

// Exposes the whole table as a span over storage with static duration.
std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  // Commands of platforms with activities, scenes or a dock badge: granted, and wrapped by the
  // page API, but this platform has no such thing.
  static const FamilyDefinition definition =
      table_family("window", commands(),
                   {.script = [](const FamilyServices& services) { return page_script(services.flavour); },
                    .unprovided = {"activity_name", "scene_identifier", "set_badge_label"}});
  // The definition is built once, on the first call. The page script is produced from the
  // services' flavour, and the three unprovided names are declared separately from the table.
  return definition;
}

}  // namespace orvik::services::window
