#pragma once
// Filling page-script templates. A raw marker ("__RAW_…") takes a script fragment unchanged; a
// value marker ("__TEMPLATE_…") takes a JSON value, written as JSON.parse('…') with "\" and "'"
// escaped so that any text arrives in the page intact. Every occurrence is replaced, and all
// markers are filled in one pass over the original text: a filled value that itself reads like a
// marker (a label "__TEMPLATE_webview_label__") arrives verbatim.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

  // The text with every marker given so far filled; markers not given stay as they are.
  [[nodiscard]] std::string text() const;

 private:
  std::string text_;
  std::vector<std::pair<std::string, std::string>> fills_;  // marker, replacement
};

}  // namespace orvik
