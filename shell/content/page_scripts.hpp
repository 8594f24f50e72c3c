#pragma once
// The page scripts of shell/content/scripts/, compiled in verbatim, one constant per file (see
// orvik_embed_text in this folder's CMakeLists.txt): a script that is missing fails the build.

#include <string_view>

namespace orvik::content {

extern const std::string_view message_shim_source;         // message_shim.js
extern const std::string_view bootstrap_source;            // bootstrap.js
extern const std::string_view invocation_source;           // invocation.js
extern const std::string_view process_ipc_message_source;  // process_ipc_message.js
extern const std::string_view metadata_source;             // metadata.js
extern const std::string_view core_template_source;        // core_template.js
extern const std::string_view pattern_source;              // pattern.js
extern const std::string_view ipc_source;                  // ipc.js
extern const std::string_view core_source;                 // core.js
extern const std::string_view event_delivery_source;       // event_delivery.js

}  // namespace orvik::content
