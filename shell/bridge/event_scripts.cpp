/*
 * Builds the two page scripts as text, each one an immediately invoked function, with names
 * between single quotes and numbers in decimal. The registry objects are made with defineProperty
 * defaults: not writable, not enumerable and not configurable. Page code therefore cannot reassign
 * them, while entries stay configurable so that they can be replaced. The delivery script does
 * nothing in a document that has no delivery function.
 */
#include "bridge/event_scripts.hpp"

#include <boost/json/serialize.hpp>

#include "web/protocol.hpp"

namespace orvik::bridge {

namespace {

// Event names pass the event-name rule, which admits no quote or backslash, so they go between
// single quotes as they are.
std::string single_quoted(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '\'';
  result += text;
  result += '\'';
  return result;
}

}  // namespace

std::string subscription_script(const EventName& event, const EventTarget& target, EventId id, CallbackId handler) {
  const std::string registry = single_quoted(web::event_listeners_object_name);
  const std::string name = single_quoted(event.text());
  std::string script = "(function () {\n";
  script += "  if (window[" + registry + "] === undefined) {\n";
  script += "    Object.defineProperty(window, " + registry + ", { value: Object.create(null) })\n";
  script += "  }\n";
  script += "  const registry = window[" + registry + "]\n";
  script += "  if (registry[" + name + "] === undefined) {\n";
  script += "    Object.defineProperty(registry, " + name + ", { value: Object.create(null) })\n";
  script += "  }\n";
  // Example: id 7, handler 3 and target App give '7': { value: { target: {"kind":"App"},
  // handlerId: 3 }, configurable: true }.
  script += "  Object.defineProperty(registry[" + name + "], '" + std::to_string(id) + "', {\n";
  script += "    value: { target: " + boost::json::serialize(event_target_json(target)) +
            ", handlerId: " + std::to_string(handler) + " },\n";
  script += "    configurable: true,\n";
  script += "  })\n";
  script += "})()";
  return script;
}

std::string delivery_script(const EventName& event, std::string_view payload_json, std::span<const EventId> ids) {
  const std::string function = single_quoted(web::event_listeners_function_name);
  std::string list = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i != 0) list += ',';
    list += std::to_string(ids[i]);
  }
  list += ']';

  std::string script;
  script.reserve(payload_json.size() + list.size() + 160);
  script += "(function () {\n  const deliver = window[" + function + "]\n";
  script += "  if (typeof deliver === 'function') {\n";
  script += "    deliver({ event: " + single_quoted(event.text()) + ", payload: ";
  script += payload_json;
  // Example: identifiers {4, 9} give the list [4,9]; no identifiers give [].
  script += " }, " + list + ")\n  }\n})()";
  return script;
}

}  // namespace orvik::bridge
