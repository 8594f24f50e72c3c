/*
 * Builds the window family's page script by filling the template's "os_name" slot with the
 * flavour's OS name as a JSON string.
 */
#include "services/window/page_script.hpp"

#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "support/script_template.hpp"

namespace orvik::services::window {

std::string page_script(const web::Flavour& flavour) {
  return ScriptTemplate(std::string(window_plugin_source)).value("os_name", boost::json::string(flavour.os_name)).text();
}

}  // namespace orvik::services::window
