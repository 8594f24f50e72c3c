#include "support/script_template.hpp"

#include <boost/json/serialize.hpp>

namespace orvik {

std::string escape_for_single_quotes(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\\' || c == '\'') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string json_parse_expression(const boost::json::value& value) {
  return "JSON.parse('" + escape_for_single_quotes(boost::json::serialize(value)) + "')";
}

ScriptTemplate& ScriptTemplate::raw(std::string_view marker_name, std::string_view fragment) {
  return replace_all("__RAW_" + std::string(marker_name) + "__", fragment);
}

ScriptTemplate& ScriptTemplate::value(std::string_view marker_name, const boost::json::value& value) {
  return replace_all("__TEMPLATE_" + std::string(marker_name) + "__", json_parse_expression(value));
}

// Scans forward past each inserted replacement, so a replacement that happens to contain the
// marker is not substituted again.
ScriptTemplate& ScriptTemplate::replace_all(std::string_view marker, std::string_view replacement) {
  std::string result;
  result.reserve(text_.size());
  std::size_t from = 0;
  for (auto found = text_.find(marker); found != std::string::npos; found = text_.find(marker, from)) {
    result.append(text_, from, found - from);
    result.append(replacement);
    from = found + marker.size();
  }
  result.append(text_, from);
  text_ = std::move(result);
  return *this;
}

}  // namespace orvik
