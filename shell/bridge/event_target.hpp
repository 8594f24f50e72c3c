#pragma once
// Event targets: the addressee of an emit and the filter of a subscription, written in JSON as
// {"kind": "Window", "label": "main"} (kinds "Any" and "App" carry no label).

#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "support/result.hpp"

namespace orvik::bridge {

enum class EventTargetKind { any, any_label, app, window, webview, webview_window };

struct EventTarget {
  EventTargetKind kind = EventTargetKind::any;
  std::string label;  // empty for the kinds without one

  static EventTarget any() { return {}; }
  static EventTarget app() { return {EventTargetKind::app, {}}; }
  static EventTarget any_label(std::string label) { return {EventTargetKind::any_label, std::move(label)}; }
  static EventTarget window(std::string label) { return {EventTargetKind::window, std::move(label)}; }
  static EventTarget webview(std::string label) { return {EventTargetKind::webview, std::move(label)}; }
  static EventTarget webview_window(std::string label) { return {EventTargetKind::webview_window, std::move(label)}; }

  friend bool operator==(const EventTarget&, const EventTarget&) = default;
};

// The JSON name of a kind ("AnyLabel").
[[nodiscard]] std::string_view event_target_kind_name(EventTargetKind kind);
[[nodiscard]] bool event_target_kind_has_label(EventTargetKind kind);

// Whether a subscription (or native listener) with target `subscription` is served by an emit to
// `emit`: always when the subscription's kind is "Any" or the emit's is; otherwise by kind, with
// the labels equal. An emit to "AnyLabel" reaches every labelled kind; "Window", "Webview" and
// "WebviewWindow" reach their own kind and "AnyLabel"; "App" reaches "App".
[[nodiscard]] bool event_target_serves(const EventTarget& subscription, const EventTarget& emit);

// The addressees of one emit: a subscription is served when any of them serves it.
using EmitTargets = std::vector<EventTarget>;
[[nodiscard]] bool event_targets_serve(const EventTarget& subscription, const EmitTargets& emit);

// The argument decoder, failing with the reader's message.
[[nodiscard]] Result<EventTarget> decode_event_target(const boost::json::value& value);
[[nodiscard]] boost::json::value event_target_json(const EventTarget& target);

}  // namespace orvik::bridge
