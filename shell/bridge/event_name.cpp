#include "bridge/event_name.hpp"

#include <glib.h>

#include "bridge/command_arguments.hpp"

namespace orvik::bridge {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return true;
  const gchar* text = name.data();
  const gchar* const end = text + name.size();
  if (!g_utf8_validate(text, static_cast<gssize>(name.size()), nullptr)) return false;
  while (text < end) {
    const gunichar c = g_utf8_get_char(text);
    if (!(g_unichar_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_')) return false;
    text = g_utf8_next_char(text);
  }
  return true;
}

Result<EventName> EventName::parse(std::string_view name) {
  if (!is_valid_event_name(name)) return Failure{std::string(invalid_event_name_message)};
  return EventName(std::string(name));
}

Result<EventName> decode_event_name(const boost::json::value& value) {
  auto text = decode_string(value);
  if (!text) return Failure{std::move(text).error()};
  return EventName::parse(*text);
}

}  // namespace orvik::bridge
