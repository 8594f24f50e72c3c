#pragma once
// The engine environment on this engine: what the start arguments mean elsewhere is set through
// the engine's own settings here.

#include <webkit2/webkit2.h>

#include <optional>

#include "platform/rules/engine_arguments.hpp"

namespace orvik::platform::gtk {

// The proxy (none: the system's settings) and the user's UI languages, for every web view of the
// context.
void apply_engine_environment(WebKitWebContext* context, const std::optional<EngineProxy>& proxy);

// Whether media may start without a user gesture.
void apply_engine_view_settings(WebKitSettings* settings, bool autoplay_without_gesture);

}  // namespace orvik::platform::gtk
