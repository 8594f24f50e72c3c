// Feeds arbitrary texts to the event-name rule, as text and as the JSON string a command
// decodes, and arbitrary JSON to the event-target reader. Checks the rule against a reference
// decoding of UTF-8, that an accepted name goes between single quotes into the bus's scripts
// without ending the literal or the line, and that a target read from JSON writes back as itself.

#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>

#include "bridge/event_name.hpp"
#include "bridge/event_scripts.hpp"
#include "bridge/event_target.hpp"
#include "support/alphanumeric.hpp"

namespace {

namespace bridge = orvik::bridge;

void require(bool condition) {
  if (!condition) std::abort();
}

// Well-formed UTF-8 without NUL (glib's validator), every code point a letter or digit of any
// script or one of the four marks.
bool reference_valid(std::string_view name) {
  if (!g_utf8_validate_len(name.data(), name.size(), nullptr)) return false;
  for (const char* at = name.data(); at != name.data() + name.size(); at = g_utf8_next_char(at)) {
    const char32_t c = g_utf8_get_char(at);
    if (!orvik::is_alphanumeric(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

void check_script(const std::string& script, const std::string& name) {
  require(script.find("'" + name + "'") != std::string::npos);
  // Nothing of the name ends the quoted literal or the line it stands on.
  require(name.find_first_of("'\\\n\r") == std::string::npos);
  require(name.find("\xE2\x80\xA8") == std::string::npos && name.find("\xE2\x80\xA9") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const bool valid = bridge::is_valid_event_name(text);
  require(valid == reference_valid(text));
  const auto parsed = bridge::EventName::parse(text);
  require(parsed.has_value() == valid);
  const auto decoded = bridge::decode_event_name(boost::json::value(text));
  require(decoded.has_value() == valid);
  if (parsed) {
    require(parsed->text() == text && *decoded == *parsed);
    const bridge::EventId ids[] = {1, 4294967295U};
    check_script(bridge::subscription_script(*parsed, bridge::EventTarget::window(std::string(text)), 7, 9),
                 parsed->text());
    check_script(bridge::delivery_script(*parsed, "null", ids), parsed->text());
  } else {
    require(parsed.error() == bridge::invalid_event_name_message);
  }

  boost::system::error_code failed;
  const auto value = boost::json::parse(text, failed);
  if (failed) return 0;
  if (!value.is_string()) require(!bridge::decode_event_name(value));
  if (const auto target = bridge::decode_event_target(value)) {
    require(bridge::event_target_kind_has_label(target->kind) || target->label.empty());
    const auto again = bridge::decode_event_target(bridge::event_target_json(*target));
    require(again && *again == *target);
    require(bridge::event_target_serves(*target, *target));
  }
  return 0;
}
