/*
 * Checks event names code point by code point against the allowed set and wraps the names that
 * pass in EventName, built through parse.
 */
#include "bridge/event_name.hpp"

#include "bridge/command_arguments.hpp"
#include "support/alphanumeric.hpp"
#include "support/text.hpp"
#include "support/try.hpp"

namespace orvik::bridge {

namespace {

bool is_event_name_character(char32_t c) { return is_alphanumeric(c) || c == '-' || c == '/' || c == ':' || c == '_'; }

}  // namespace

bool is_valid_event_name(std::string_view name) { return all_code_points(name, is_event_name_character); }

Result<EventName> EventName::parse(std::string_view name) {
  if (!is_valid_event_name(name)) return Failure{std::string(invalid_event_name_message)};
  return EventName(std::string(name));
}

Result<EventName> decode_event_name(const boost::json::value& value) {
  // A value that is not a string fails with the reader's type error before the rule is checked.
  auto text = ORVIK_TRY(json_reading::decode_string(value));
  return EventName::parse(text);
}

}  // namespace orvik::bridge
