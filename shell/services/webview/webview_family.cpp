/*
 * Implements the "webview" command family. Most commands decode their arguments, resolve the
 * addressed web view through the host registry (the caller's own when no label is given), and run
 * the native work on the UI thread through the ui_hop helpers, answering JSON null or a JSON
 * value. Reads and writes of position and size go through placement, which gives logical bounds
 * even for a web view that fills its window; setters read the current placement, replace one half
 * and write the bounds back. Reparent checks the registry on the calling thread before hopping to
 * the UI thread to move the web view, first natively and then in the registry.
 */
#include "services/webview/webview_family.hpp"

#include <array>
#include <string>

#include "services/window/ui_hop.hpp"
#include "services/window/window_arguments.hpp"
#include "services/window/window_creation.hpp"
#include "services/window/window_shapes.hpp"
#include "support/try.hpp"

namespace orvik::services::webview {

namespace {

using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;
using namespace services::window;
namespace change = platform::webview_change;

constexpr const char* create_webview_text =
    "creating a web view inside an existing window needs the shell's unstable build option, which this program "
    "is built without";
constexpr const char* reparent_refusal_text = "cannot reparent when using a WebviewWindow";

CommandResult null_result() { return bridge::json_result("null"); }

// Where the web view sits in its window, in logical pixels: its bounds, or the whole client area
// (which the window answers in physical pixels) when it fills it.
web::Rect placement(const platform::WebView& webview, const platform::Window& window) {
  // A web view that has bounds of its own answers them directly; only one without bounds is
  // treated as filling the window's client area.
  if (auto bounds = webview.bounds()) return *bounds;
  const web::Size physical = window.inner_size();
  // A scale factor of zero or below is replaced by 1 before dividing. For example, a 1600x1200
  // physical client area at scale 2 gives an 800x600 logical rect at origin 0,0.
  const double scale = window.scale_factor() > 0 ? window.scale_factor() : 1;
  return web::Rect{{0, 0}, {physical.width / scale, physical.height / scale}};
}

// Runs `work(WebView&, Window&)` with the addressed web view and its window.
template <class Work>
CommandResult with_placed_webview(const FamilyServices& services, const FamilyCall& call,
                                  const std::optional<std::string>& label, Work work) {
  // The web view is resolved by with_webview, and its window is looked up inside the same
  // UI-thread hop. A web view whose window is gone is answered "webview not found", not "window
  // not found".
  return with_webview(services, call, label, [&services, work = std::move(work)](platform::WebView& webview) {
    platform::Window* window = services.platform.window(webview.window());
    if (!window) return refused(webview_not_found_text);
    return work(webview, *window);
  });
}

// A window all of whose web views carry its own label (or that holds none).
bool is_webview_window(const host::HostRegistry& host, web::WindowId window, const std::string& window_label) {
  // Any web view in the window whose label differs from the window's label makes it not a web view
  // window. A window holding no web views falls through the loop to true.
  for (const auto& entry : host.webviews()) {
    if (entry.window == window && entry.label != window_label) return false;
  }
  return true;
}

CommandResult get_all_webviews(const FamilyServices& services, const bridge::NoArguments&, const FamilyCall&) {
  // The array is built by hand: json.size() > 1 means something already follows the opening
  // bracket, so a comma goes before every entry but the first. Two entries give
  // [{"windowLabel":…,"label":…},{…}], with labels passed through string_json.
  std::string json = "[";
  for (const auto& entry : services.host.webviews()) {
    if (json.size() > 1) json += ",";
    json += R"({"windowLabel":)" + string_json(entry.window_label) + R"(,"label":)" + string_json(entry.label) + "}";
  }
  return bridge::json_result(json + "]");
}

CommandResult webview_position(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  // The logical position from placement is handed to position_json together with the window's
  // scale factor.
  return with_placed_webview(services, call, args.label, [](platform::WebView& webview, platform::Window& window) {
    return bridge::json_result(position_json(placement(webview, window).position, window.scale_factor()));
  });
}

CommandResult webview_size(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_placed_webview(services, call, args.label, [](platform::WebView& webview, platform::Window& window) {
    return bridge::json_result(size_json(placement(webview, window).size, window.scale_factor()));
  });
}

CommandResult change_webview(const FamilyServices& services, const FamilyCall& call, const std::optional<std::string>& label,
                    platform::WebviewChange webview_change) {
  // Shared by show, hide, focus, zoom, background colour, print and clear-browsing-data. The
  // change is handed to the web view as one value, and the command answers null whatever the
  // change was.
  return with_webview(services, call, label, [webview_change = std::move(webview_change)](platform::WebView& webview) {
    webview.apply(webview_change);
    return null_result();
  });
}

// Instantiated twice in the table: true for webview_show and false for webview_hide.
template <bool Visible>
CommandResult set_visible(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return change_webview(services, call, args.label, change::Visible{Visible});
}

// For changes that carry no data (focus, print, clearing browsing data), a default-constructed
// Change is applied.
template <class Change>
CommandResult plain_change(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return change_webview(services, call, args.label, Change{});
}

CommandResult set_webview_size(const FamilyServices& services, const ValueArguments<SizeValue, &decode_size>& args,
                               const FamilyCall& call) {
  return with_placed_webview(services, call, args.label,
                             [value = args.value](platform::WebView& webview, platform::Window& window) {
                               // Starts from the current placement so the position is kept. A
                               // physical size is turned into logical pixels with the window's
                               // scale factor before the bounds are written; for example, physical
                               // 800x600 at scale 2 becomes logical 400x300.
                               web::Rect bounds = placement(webview, window);
                               bounds.size = logical_size(value, window.scale_factor());
                               webview.set_bounds(bounds);
                               return null_result();
                             });
}

CommandResult set_webview_position(const FamilyServices& services,
                                   const ValueArguments<PositionValue, &decode_position>& args, const FamilyCall& call) {
  return with_placed_webview(services, call, args.label,
                             [value = args.value](platform::WebView& webview, platform::Window& window) {
                               // Same pattern as the size setter, but the size is kept: a physical
                               // position of (100, 50) at scale 2 becomes logical (50, 25).
                               web::Rect bounds = placement(webview, window);
                               bounds.position = logical_position(value, window.scale_factor());
                               webview.set_bounds(bounds);
                               return null_result();
                             });
}

CommandResult set_webview_auto_resize(const FamilyServices& services,
                                      const ValueArguments<bool, &json_reading::decode_bool>& args, const FamilyCall& call) {
  // Auto-resize goes through a setter of its own rather than through apply.
  return with_webview(services, call, args.label, [on = args.value](platform::WebView& webview) {
    webview.set_auto_resize(on);
    return null_result();
  });
}

CommandResult set_webview_zoom(const FamilyServices& services, const ValueArguments<double, &decode_zoom>& args,
                               const FamilyCall& call) {
  // The factor reaching here has passed decode_zoom, so it is finite, above 0 and at most 10.
  return change_webview(services, call, args.label, change::Zoom{args.value});
}

CommandResult set_webview_background_color(const FamilyServices& services,
                                           const OptionalValueArguments<platform::Rgba, &decode_color>& args,
                                           const FamilyCall& call) {
  // The colour is decoded by decode_color when present; the value, present or not, is passed on
  // inside BackgroundColor.
  return change_webview(services, call, args.label, change::BackgroundColor{args.value});
}

CommandResult webview_close(const FamilyServices& services, const LabelArguments& args, const FamilyCall& call) {
  return with_webview(services, call, args.label, [&services](platform::WebView& webview) -> CommandResult {
    // The id is taken before the native close so the registry can be told which entry to drop. The
    // registry entry is removed only after the native close succeeds, so a failed close leaves
    // both in place.
    const web::WebviewId id = webview.id();
    if (auto closed = services.platform.close_webview(id); !closed) return bridge::runtime_failure(closed.error());
    services.host.close_webview(id);
    return null_result();
  });
}

struct ReparentArguments {
  std::optional<std::string> label;
  std::string window;
  [[nodiscard]] static Result<ReparentArguments> decode(const bridge::CommandArguments& arguments) {
    // Reuses LabelArguments for the optional "label" and adds a required "window" string naming
    // the target window.
    auto label = ORVIK_TRY(LabelArguments::decode(arguments));
    auto window = ORVIK_TRY(arguments.required("window", json_reading::decode_string));
    return ReparentArguments{std::move(label.label), std::move(window)};
  }
};

CommandResult reparent(const FamilyServices& services, const ReparentArguments& args, const FamilyCall& call) {
  // These checks run against the registry on the calling thread, before any hop to the UI thread.
  // The web view defaults to the caller's own.
  const auto entry = services.host.webview_by_label(addressed(args.label, call.caller.webview_label));
  if (!entry) return refused(webview_not_found_text);
  const auto target = find_window(services.host, args.window);
  // An unknown target window is not an error: the command answers null and moves nothing.
  if (!target) return null_result();
  // Refused when either the source or the target window is a web view window. This includes a
  // target window that holds no web views.
  if (is_webview_window(services.host, entry->window, entry->window_label) ||
      is_webview_window(services.host, *target, args.window)) {
    return refused(reparent_refusal_text);
  }
  // On the UI thread the native move comes first, and the registry is updated only after it
  // succeeds, so a failed native move leaves the registry unchanged. A registry failure after a
  // successful native move is reported, but the native move stands.
  return on_ui(services, [&services, webview = entry->id, target = *target]() -> CommandResult {
    if (auto moved = services.platform.move_webview(webview, target); !moved) {
      return bridge::runtime_failure(std::move(moved).error());
    }
    if (auto recorded = services.host.move_webview(webview, target); !recorded) {
      return bridge::runtime_failure(std::move(recorded).error());
    }
    return null_result();
  });
}

// Whatever its arguments, in this program.
CommandResult create_webview(const FamilyServices&, const bridge::NoArguments&, const FamilyCall&) {
  // Refused with the fixed text, whoever calls.
  return refused(create_webview_text);
}

CommandResult create_webview_window(const FamilyServices& services, const CreateArguments& args, const FamilyCall&) {
  // Builds a whole new window from the decoded options entry; the calling web view plays no part
  // in it.
  return create_window_from_entry(services, args.options);
}

// Every command in the table runs on the task runtime. Those that touch native objects reach the
// UI thread through on_ui.
constexpr auto task = RunsOn::task_runtime;

constexpr std::array table = {
    // Granted reads.
    bridge::command<&get_all_webviews>("get_all_webviews", task),
    bridge::command<&webview_position>("webview_position", task),
    bridge::command<&webview_size>("webview_size", task),
    // Not granted in this program; they answer whenever a grant allows them.
    bridge::command<&create_webview_window>("create_webview_window", task),
    bridge::command<&create_webview>("create_webview", task),
    bridge::command<&webview_close>("webview_close", task),
    bridge::command<&set_visible<true>>("webview_show", task),
    bridge::command<&set_visible<false>>("webview_hide", task),
    bridge::command<&plain_change<change::Focus>>("set_webview_focus", task),
    bridge::command<&set_webview_size>("set_webview_size", task),
    bridge::command<&set_webview_position>("set_webview_position", task),
    bridge::command<&set_webview_auto_resize>("set_webview_auto_resize", task),
    bridge::command<&set_webview_zoom>("set_webview_zoom", task),
    bridge::command<&set_webview_background_color>("set_webview_background_color", task),
    bridge::command<&plain_change<change::Print>>("print", task),
    bridge::command<&plain_change<change::ClearBrowsingData>>("clear_all_browsing_data", task),
    bridge::command<&reparent>("reparent", task),
};

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  // Developer tools are no part of this program, so a page cannot open them either.
  static const FamilyDefinition definition =
      table_family("webview", commands(), {.unprovided = {"internal_toggle_devtools"}});
  return definition;
}

}  // namespace orvik::services::webview
