/*
 * Fills the page's initialization scripts from embedded source templates and assembles one web
 * view's ordered list of them. A ScriptTemplate gets named markers filled, either with JSON values
 * through value() or with verbatim text through raw(), and text() gives the result. The core
 * script is built from separately filled pieces (pattern, IPC, callbacks and event delivery).
 * webview_initialization_scripts then puts the shell's own five scripts first, followed by the
 * family, global API and web-view scripts.
 */
#include "content/initialization_scripts.hpp"
#include "web/protocol.hpp"

#include <cassert>

#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "content/page_scripts.hpp"
#include "support/script_template.hpp"

namespace orvik::content {

namespace {

// A script fragment that is inserted into another script: without its final line break.
std::string_view fragment(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  // Every trailing CR and LF is removed, not just one; for example, "f()\r\n\n" becomes "f()".
  return text;
}

// Wraps text as a JSON string value, so a value() marker receives it as a quoted, escaped literal.
boost::json::value json_text(std::string_view text) { return boost::json::string(text); }

ScriptTemplate from(std::string_view source) { return ScriptTemplate(std::string(source)); }

// The pattern marker receives the object {"pattern":"brownfield"}.
std::string pattern_piece() {
  boost::json::object pattern;
  pattern["pattern"] = "brownfield";
  return std::move(from(pattern_source).value("pattern", pattern)).text();
}

// The isolation origin is the empty JSON string.
std::string ipc_piece() { return std::move(from(ipc_source).value("isolation_origin", json_text(""))).text(); }

std::string callbacks_piece(const web::Flavour& flavour, bool use_https_scheme) {
  return std::move(from(core_source)
                       .value("os_name", json_text(flavour.os_name))
                       .value("protocol_scheme", json_text(web::Flavour::transport_scheme(use_https_scheme))))
      .text();
}

std::string event_delivery_piece() {
  return std::move(from(event_delivery_source)
                       .value("listeners_object_name", json_text(web::event_listeners_object_name))
                       .value("listeners_function_name", json_text(web::event_listeners_function_name)))
      .text();
}

}  // namespace

// Strips the trailing line break so the function expression can be spliced raw into the invocation
// template.
std::string_view process_ipc_message_function() { return fragment(process_ipc_message_source); }

// The serialising function goes in raw as code, while the remaining inputs go in as JSON string
// literals.
std::string fill_invocation_script(const web::Flavour& flavour, std::string_view invoke_key) {
  return std::move(from(invocation_source)
                       .raw("process_ipc_message_fn", process_ipc_message_function())
                       .value("os_name", json_text(flavour.os_name))
                       .value("fetch_channel_data_command", json_text(web::channel_fetch_command))
                       .value("invoke_key", json_text(invoke_key)))
      .text();
}

// The flavour's message target is inserted raw, as code rather than as a quoted string.
std::string message_shim_script(const web::Flavour& flavour) {
  return std::move(from(message_shim_source).raw("message_target", flavour.message_target)).text();
}

// The bootstrap source is copied as it is, with no markers filled.
std::string bootstrap_script() { return std::string(bootstrap_source); }

std::string metadata_script(std::string_view window_label, std::string_view webview_label) {
  return std::move(from(metadata_source)
                       .value("window_label", json_text(window_label))
                       .value("webview_label", json_text(webview_label)))
      .text();
}

// When freeze_prototype is false, the marker is filled with empty text.
std::string core_script(const web::Flavour& flavour, bool use_https_scheme, bool freeze_prototype) {
  // Each piece is filled on its own before it goes in, so no piece's text is searched for the
  // markers of another.
  return std::move(from(core_template_source)
                       .raw("freeze_prototype", freeze_prototype ? "Object.freeze(Object.prototype)" : "")
                       .raw("pattern_script", pattern_piece())
                       .raw("ipc_script", ipc_piece())
                       .raw("core_script", callbacks_piece(flavour, use_https_scheme))
                       .raw("event_initialization_script", event_delivery_piece()))
      .text();
}

std::vector<web::InitializationScript> webview_initialization_scripts(const WebviewScriptInputs& inputs) {
  // The assert is active only in builds without NDEBUG; a null flavour is otherwise dereferenced.
  assert(inputs.flavour != nullptr);
  const web::Flavour& flavour = *inputs.flavour;

  std::vector<web::InitializationScript> scripts;
  // Five covers the shell's own scripts at positions 0 to 4.
  scripts.reserve(5 + inputs.family_scripts.size() + inputs.global_api_scripts.size() +
                  inputs.webview_scripts.size());
  const auto add_own = [&scripts](std::string source_text) {
    scripts.push_back({std::move(source_text), /*main_frame_only=*/true});
  };

  add_own(message_shim_script(flavour));
  add_own(bootstrap_script());
  add_own(inputs.invocation_script);
  add_own(metadata_script(inputs.window_label, inputs.webview_label));
  add_own(core_script(flavour, inputs.use_https_scheme, inputs.freeze_prototype));
  // Each family script runs inside its own function, so its top-level declarations stay local to
  // that function.
  for (const auto& family_script : inputs.family_scripts) add_own("(function () { " + family_script + " })();");
  for (const auto& api_script : inputs.global_api_scripts) add_own(api_script);
  // These are copied with their own main_frame_only flag, while every script before them is marked
  // main-frame-only.
  for (const auto& own : inputs.webview_scripts) scripts.push_back(own);
  return scripts;
}

}  // namespace orvik::content
