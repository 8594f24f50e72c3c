/*
 * Turns native window events into page events. page_window_event maps each event to an event name,
 * a JSON payload and a file-drag flag. WindowEvents then looks up the window's label in the host
 * registry and emits the event to the targets that window_event_targets picks. Close requests are
 * answered from the page subscriptions, which are read before the close event is sent. Events for
 * windows the registry does not hold are dropped.
 */
#include "app/window_events.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "support/overloaded.hpp"
#include "web/protocol.hpp"

namespace orvik::app {
namespace {

namespace page_event = web::page_event;

// Toolkit numbers are doubles; the page gets the integer types of the payload table.
std::uint32_t unsigned_pixels(double value) {
  // NaN, infinities, zero and negatives all give 0; larger values are rounded and capped, so 799.6
  // gives 800 and 1e10 gives 4294967295.
  if (!std::isfinite(value) || value <= 0) return 0;
  constexpr double top = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(std::round(value), top));
}

// Non-finite values give 0; others are rounded, with halves going away from zero, and clamped to
// the int32 range. For example, -12.5 gives -13 and -3e9 gives -2147483648.
std::int32_t signed_pixels(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::round(value), low, high));
}

boost::json::object size_json(const web::Size& size) {
  return {{"width", unsigned_pixels(size.width)}, {"height", unsigned_pixels(size.height)}};
}

boost::json::object point_json(const web::Position& position) {
  return {{"x", position.x}, {"y", position.y}};
}

boost::json::array paths_json(const std::vector<std::filesystem::path>& paths) {
  boost::json::array list;
  for (const auto& path : paths) list.emplace_back(path.string());
  return list;
}

boost::json::object drop_json(const std::vector<std::filesystem::path>& paths, const web::Position& position) {
  boost::json::object payload;
  payload["paths"] = paths_json(paths);
  payload["position"] = point_json(position);
  return payload;
}

const char* theme_name(platform::Theme theme) {
  return theme == platform::Theme::dark ? "dark" : "light";
}

bool names_window(const bridge::EventTarget& target, std::string_view label) {
  using enum bridge::EventTargetKind;
  // Only window and webview-window targets count, and only with exactly this label.
  return (target.kind == window || target.kind == webview_window) && target.label == label;
}

}  // namespace

PageWindowEvent page_window_event(const platform::WindowEvent& event) {
  namespace we = platform::window_event;
  return std::visit(
      Overloaded{
          [](const we::Resized& e) { return PageWindowEvent{page_event::resized, size_json(e.inner_size)}; },
          [](const we::Moved& e) {
            // A window's outer position can be negative, so it goes through signed_pixels, while
            // sizes go through unsigned_pixels.
            return PageWindowEvent{page_event::moved, boost::json::object{{"x", signed_pixels(e.outer_position.x)},
                                                                       {"y", signed_pixels(e.outer_position.y)}}};
          },
          [](const we::Destroyed&) { return PageWindowEvent{page_event::destroyed, nullptr}; },
          [](const we::Focused&) { return PageWindowEvent{page_event::focused, nullptr}; },
          [](const we::Blurred&) { return PageWindowEvent{page_event::blurred, nullptr}; },
          [](const we::ScaleFactorChanged& e) {
            boost::json::object payload;
            payload["scaleFactor"] = e.scale_factor;
            payload["size"] = size_json(e.inner_size);
            return PageWindowEvent{page_event::scale_changed, std::move(payload)};
          },
          [](const we::ThemeChanged& e) { return PageWindowEvent{page_event::theme_changed, theme_name(e.theme)}; },
          [](const we::FileDragEntered& e) {
            return PageWindowEvent{page_event::drag_entered, drop_json(e.paths, e.position), true};
          },
          [](const we::FileDragOver& e) {
            // The position only: the key `paths` is absent, not null.
            return PageWindowEvent{page_event::dragged_over, boost::json::object{{"position", point_json(e.position)}},
                                   true};
          },
          [](const we::FileDropped& e) {
            return PageWindowEvent{page_event::dropped, drop_json(e.paths, e.position), true};
          },
          [](const we::FileDragLeft&) { return PageWindowEvent{page_event::drag_left, nullptr, true}; },
      },
      event);
}

bridge::EmitTargets window_event_targets(std::string_view window_label, bool file_drag,
                                         const std::vector<std::string>& webview_labels) {
  const std::string label(window_label);
  // all_of is true for an empty list, so a window with no web views counts as holding only its own
  // label.
  const bool only_own_label = std::all_of(webview_labels.begin(), webview_labels.end(),
                                          [&](const std::string& webview) { return webview == label; });
  // A file drag goes to any target with the label only when every web view in the window is named
  // like the window. For example, window 'main' holding only 'main' gets any_label('main'), while
  // one holding 'main' and 'side' gets the window and webview-window targets.
  if (file_drag && only_own_label) return {bridge::EventTarget::any_label(label)};
  return {bridge::EventTarget::window(label), bridge::EventTarget::webview_window(label)};
}

bool close_vetoed(const bridge::PageSubscriptions& pages, std::string_view window_label) {
  return pages.any_entry(page_event::close_requested,
                         [window_label](const bridge::EventTarget& target) { return names_window(target, window_label); });
}

platform::CloseAnswer WindowEvents::close_requested(web::WindowId window) {
  std::optional<std::string> label;
  // The loop does not stop at a match, so if two entries share an id, the last label wins.
  for (const auto& entry : host_.windows()) {
    if (entry.id == window) label = entry.label;
  }
  if (!label) return platform::CloseAnswer::close;  // not one of the shell's windows
  // The veto is read before the page hears anything: a page that subscribes or unsubscribes in
  // answer to this emit changes the next request, not this one.
  const bool vetoed = close_vetoed(events_.page_subscriptions(), *label);
  // The close event is sent with no web view labels and no file drag, so it always goes to the
  // window and webview-window targets of the label.
  emit(window_event_targets(*label, false, {}), page_event::close_requested, nullptr);
  return vetoed ? platform::CloseAnswer::keep_open : platform::CloseAnswer::close;
}

void WindowEvents::report(web::WindowId window, const platform::WindowEvent& event) {
  std::optional<std::string> label;
  for (const auto& entry : host_.windows()) {
    if (entry.id == window) label = entry.label;
  }
  if (!label) return;
  // For file drags, the labels of the window's web views decide whether the event may go to any
  // target with the window's label.
  std::vector<std::string> webview_labels;
  for (const auto& webview : host_.webviews()) {
    if (webview.window == window) webview_labels.push_back(webview.label);
  }
  const auto page = page_window_event(event);
  emit(window_event_targets(*label, page.file_drag, webview_labels), page.name, page.payload);
}

void WindowEvents::window_created(const std::string& label) {
  // Creation events go to every target, with the new label as their payload.
  emit({bridge::EventTarget::any()}, page_event::window_created, boost::json::object{{"label", label}});
}

void WindowEvents::webview_created(const std::string& label) {
  emit({bridge::EventTarget::any()}, page_event::webview_created, boost::json::object{{"label", label}});
}

void WindowEvents::emit(const bridge::EmitTargets& targets, std::string_view name, const boost::json::value& payload) {
  auto event = bridge::EventName::parse(name);
  if (!event) return;  // every name here is a valid event name
  // A delivery that cannot be queued concerns a page that is going; the window's life goes on.
  (void)events_.emit_to_each(targets, *event, payload);
}

}  // namespace orvik::app
