#pragma once
// The `window` family's page script: drag regions, which start a window drag on a press and
// toggle maximize on a double click.

#include <string>
#include <string_view>

#include "web/flavour.hpp"

namespace orvik::services::window {

extern const std::string_view window_plugin_source;  // window_plugin.js, compiled in verbatim

// The script filled with the flavour's OS name.
[[nodiscard]] std::string page_script(const web::Flavour& flavour);

}  // namespace orvik::services::window
