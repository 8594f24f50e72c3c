#pragma once
// Filling page-script templates. A raw marker ("__RAW_…") takes a script fragment unchanged; a
// value marker ("__TEMPLATE_…") takes a JSON value, written as JSON.parse('…') with "\" and "'"
// escaped so that any text arrives in the page intact. Every occurrence is replaced.

#include <string>
#include <string_view>
#include <utility>

#include <boost/json/value.hpp>

namespace orvik {

// The script expression for a JSON value: JSON.parse('<json with \ and ' escaped>').
std::string json_parse_expression(const boost::json::value& value);

// Backslash before every "\" and "'" of `text`.
std::string escape_for_single_quotes(std::string_view text);

// Markers are named without their decoration: raw("process_ipc_message_fn", …) fills
// "__RAW_process_ipc_message_fn__", value("os_name", …) fills "__TEMPLATE_os_name__".
class ScriptTemplate {
 public:
  explicit ScriptTemplate(std::string text) : text_(std::move(text)) {}

  ScriptTemplate& raw(std::string_view marker_name, std::string_view fragment);
  ScriptTemplate& value(std::string_view marker_name, const boost::json::value& value);

  const std::string& text() const& { return text_; }
  std::string text() && { return std::move(text_); }

 private:
  ScriptTemplate& replace_all(std::string_view marker, std::string_view replacement);
  std::string text_;
};

}  // namespace orvik
