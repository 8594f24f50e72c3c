#include "support/script_template.hpp"

#include <algorithm>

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
  fills_.emplace_back("__RAW_" + std::string(marker_name) + "__", std::string(fragment));
  return *this;
}

ScriptTemplate& ScriptTemplate::value(std::string_view marker_name, const boost::json::value& value) {
  fills_.emplace_back("__TEMPLATE_" + std::string(marker_name) + "__", json_parse_expression(value));
  return *this;
}

// One scan of the original text: at each position the marker found there is replaced, and the
// scan goes on after it, so nothing inserted is ever looked at again.
std::string ScriptTemplate::text() const {
  std::string result;
  result.reserve(text_.size());
  std::size_t from = 0;
  for (std::size_t at = text_.find("__"); at != std::string::npos; at = text_.find("__", at)) {
    const std::string_view rest = std::string_view(text_).substr(at);
    auto fill = std::ranges::find_if(fills_, [rest](const auto& entry) { return rest.starts_with(entry.first); });
    if (fill == fills_.end()) {
      ++at;
      continue;
    }
    result.append(text_, from, at - from);
    result.append(fill->second);
    at += fill->first.size();
    from = at;
  }
  result.append(text_, from);
  return result;
}

}  // namespace orvik
