#pragma once
// The scripts the event bus evaluates in pages: the subscription script, which records a
// subscription in the document's registry, and the delivery script, which hands an event to the
// document's delivery function with the identifiers it serves.

#include <span>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "bridge/event_name.hpp"
#include "bridge/event_registry.hpp"
#include "bridge/event_target.hpp"

namespace orvik::bridge {

// Defines, under `id`, the entry {target, handlerId} in the registry's object for `event`,
// creating the registry and that object (without prototypes) when they are missing. The entry is
// configurable, so a later subscription with the same identifier replaces it.
[[nodiscard]] std::string subscription_script(const EventName& event, const EventTarget& target, EventId id,
                                              CallbackId handler);

// Calls the delivery function, when the document has one, with {event, payload} and the
// identifiers as a JSON array. `payload_json` must be one JSON value; it is inserted as a script
// expression.
[[nodiscard]] std::string delivery_script(const EventName& event, std::string_view payload_json,
                                          std::span<const EventId> ids);

}  // namespace orvik::bridge
