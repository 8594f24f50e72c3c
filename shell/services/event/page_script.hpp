#pragma once
// The `event` family's page script: `__ORVIK_EVENT_PLUGIN_INTERNALS__.unregisterListener`.

#include <string>
#include <string_view>

namespace orvik::services::event {

// The sources of this folder, compiled in verbatim (CMakeLists.txt here).
extern const std::string_view event_plugin_source;         // event_plugin.js
extern const std::string_view unregister_listener_source;  // unregister_listener.js

// The script filled with the page's listener registry name.
[[nodiscard]] std::string page_script();

}  // namespace orvik::services::event
