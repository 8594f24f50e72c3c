#pragma once
// The scripts injected at document start into every page and frame of a web view: the page
// globals, the page half of the bridge (invocation, callbacks, event delivery), the command
// families' scripts and the global page API. Sources live in shell/content/scripts/ and are
// filled here by the marker rules of support/script_template.hpp; each family's own script lives
// in its folder under shell/services/ and comes here filled, through the family registry.
//
// Order of the list of a web view:
//   0 message shim (window.ipc)           5.. family scripts (path, event, window, …), each
//   1 bootstrap (isOrvik, internals)          wrapped in its own function
//   2 invocation script (postMessage)     8 global API scripts
//   3 metadata (window and web view)      9 the web view's own scripts
//   4 core script (pattern, ipc, callbacks, invoke, convertFileSrc, event delivery)

#include <string>
#include <string_view>
#include <vector>

#include "web/flavour.hpp"
#include "web/initialization_script.hpp"

namespace orvik::content {

// The invocation script with the invoke key, the flavour's OS name, the channel fetch command
// and the message-serialising function. Filled once per process; the same text goes to every
// web view (the bridge address comes from convertFileSrc of the core script, per web view).
[[nodiscard]] std::string fill_invocation_script(const web::Flavour& flavour, std::string_view invoke_key);

// The pieces of the list, filled (exposed for tests and for the list below).
[[nodiscard]] std::string message_shim_script(const web::Flavour& flavour);
[[nodiscard]] std::string bootstrap_script();
[[nodiscard]] std::string metadata_script(std::string_view window_label, std::string_view webview_label);
[[nodiscard]] std::string core_script(const web::Flavour& flavour, bool use_https_scheme, bool freeze_prototype);
// The message-serialising function: a function expression returning {contentType, data}.
[[nodiscard]] std::string_view process_ipc_message_function();

struct WebviewScriptInputs {
  const web::Flavour* flavour = nullptr;  // required
  std::string invocation_script;               // from fill_invocation_script
  std::string window_label;
  std::string webview_label;
  bool use_https_scheme = false;
  bool freeze_prototype = false;
  // Filled family scripts in family registration order; each is wrapped in a function here.
  std::vector<std::string> family_scripts;
  // Global page API scripts, injected as they are.
  std::vector<std::string> global_api_scripts;
  // Scripts the web view's creator gave, with their own main-frame-only mark.
  std::vector<web::InitializationScript> webview_scripts;
};

// The ordered list for one web view. The shell's own scripts carry the main-frame-only mark;
// the engine layers run them in every frame regardless.
[[nodiscard]] std::vector<web::InitializationScript> webview_initialization_scripts(
    const WebviewScriptInputs& inputs);

}  // namespace orvik::content
