/*
 * Names, matches, reads and writes event targets. One table pairs each kind with its wire name and
 * serves both reading and writing. Only kinds other than Any and App carry a label.
 * event_target_serves decides whether an emit aimed at one target reaches a subscription with
 * another, and the plural form accepts when any of the emit targets does.
 */
#include "bridge/event_target.hpp"

#include <array>
#include <utility>

#include <boost/json/object.hpp>

#include "bridge/command_arguments.hpp"
#include "support/try.hpp"

namespace orvik::bridge {

namespace {

constexpr std::array<std::pair<EventTargetKind, std::string_view>, 6> kind_names{{
    {EventTargetKind::any, "Any"},
    {EventTargetKind::any_label, "AnyLabel"},
    {EventTargetKind::app, "App"},
    {EventTargetKind::window, "Window"},
    {EventTargetKind::webview, "Webview"},
    {EventTargetKind::webview_window, "WebviewWindow"},
}};

constexpr std::string_view unknown_kind_expectation =
    "expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`";

}  // namespace

std::string_view event_target_kind_name(EventTargetKind kind) {
  for (const auto& [known, name] : kind_names) {
    if (known == kind) return name;
  }
  return "Any";
}

bool event_target_kind_has_label(EventTargetKind kind) {
  return kind != EventTargetKind::any && kind != EventTargetKind::app;
}

bool event_target_serves(const EventTarget& subscription, const EventTarget& emit) {
  using enum EventTargetKind;
  // Any on either side matches whatever the other kind and label are.
  if (subscription.kind == any || emit.kind == any) return true;
  switch (emit.kind) {
    case app:
      return subscription.kind == app;
    case any_label:
      // Example: an AnyLabel "main" emit serves Window "main", Webview "main" and AnyLabel "main"
      // subscriptions, but no App subscription.
      return subscription.kind != app && subscription.label == emit.label;
    case window:
    case webview:
    case webview_window:
      // Example: a Window "main" emit serves Window "main" and AnyLabel "main" subscriptions, not
      // Webview "main" or Window "other".
      return (subscription.kind == emit.kind || subscription.kind == any_label) && subscription.label == emit.label;
    case any:
      break;
  }
  return true;
}

bool event_targets_serve(const EventTarget& subscription, const EmitTargets& emit) {
  for (const auto& target : emit) {
    if (event_target_serves(subscription, target)) return true;
  }
  return false;
}

Result<EventTarget> decode_event_target(const boost::json::value& value) {
  if (!value.is_object()) return json_reading::invalid_type(value, "an event target");
  const auto& object = value.get_object();
  const auto* kind_value = object.if_contains("kind");
  if (kind_value == nullptr) return Failure{"missing field `kind`"};
  if (!kind_value->is_string()) return json_reading::invalid_type(*kind_value, "a target kind");
  const std::string_view kind_text = kind_value->get_string();

  EventTarget target;
  bool known = false;
  // There is no break, but the table's names are distinct, so at most one row matches.
  for (const auto& [kind, name] : kind_names) {
    if (name == kind_text) {
      target.kind = kind;
      known = true;
    }
  }
  if (!known) return Failure{"unknown variant `" + std::string(kind_text) + "`, " + std::string(unknown_kind_expectation)};
  // For Any and App, a label field in the input is ignored and the label keeps its default.
  if (!event_target_kind_has_label(target.kind)) return target;

  const auto* label_value = object.if_contains("label");
  if (label_value == nullptr) return Failure{"missing field `label`"};
  // A label that is not a string fails with the reader's error.
  auto label = ORVIK_TRY(json_reading::decode_string(*label_value));
  target.label = std::move(label);
  return target;
}

boost::json::value event_target_json(const EventTarget& target) {
  boost::json::object object;
  object["kind"] = event_target_kind_name(target.kind);
  // The label is written only for the kinds that decoding reads it for, so a written target
  // decodes back to the same kind and label.
  if (event_target_kind_has_label(target.kind)) object["label"] = target.label;
  return object;
}

}  // namespace orvik::bridge
