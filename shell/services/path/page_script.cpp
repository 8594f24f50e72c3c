/*
 * Renders the compiled-in path plugin script with the flavour's path separator and list delimiter
 * filled in as JSON strings under the names sep and delimiter.
 */
#include "services/path/page_script.hpp"

#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "support/script_template.hpp"

namespace orvik::services::path {

std::string page_script(const web::Flavour& flavour) {
  return ScriptTemplate(std::string(path_plugin_source))
      .value("sep", boost::json::string(flavour.path_separator))
      .value("delimiter", boost::json::string(flavour.path_delimiter))
      .text();
}

}  // namespace orvik::services::path
