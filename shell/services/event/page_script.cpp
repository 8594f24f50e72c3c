/*
 * Builds the event family's page script: the unregister-listener source is filled with the
 * listener registry's name, then inserted whole into the event plugin source.
 */
#include "services/event/page_script.hpp"

#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "support/script_template.hpp"
#include "web/protocol.hpp"

namespace orvik::services::event {

namespace {

// A script fragment that is inserted into another script: without its final line break.
std::string_view without_final_line_break(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // Every trailing \n and \r is stripped, so "f()\r\n\n" becomes "f()".
  return text;
}

}  // namespace

std::string page_script() {
  // The name goes in through `value` as a JSON string, while the finished fragment below goes in
  // through `raw`.
  const boost::json::value listeners_object_name = boost::json::string(web::event_listeners_object_name);
  const std::string unregister_listener =
      ScriptTemplate(std::string(without_final_line_break(unregister_listener_source)))
          .value("listeners_object_name", listeners_object_name)
          .text();
  return ScriptTemplate(std::string(event_plugin_source)).raw("unregister_listener_function", unregister_listener).text();
}

}  // namespace orvik::services::event
