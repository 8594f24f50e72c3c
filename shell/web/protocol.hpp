#pragma once
// Names the page side and the native side must agree on. Each has this one home; everything that
// speaks the protocol names the constant.

#include <string_view>

namespace orvik::web {

// The custom scheme local content is served under: "orvik://localhost/" on unix,
// "http://orvik.localhost/" (or https) on windows.
inline constexpr std::string_view app_scheme = "orvik";
// The custom scheme the scheme road of the bridge posts calls to.
inline constexpr std::string_view ipc_scheme = "ipc";
// The command a page sends to fetch a channel's parked data. Every caller may send it: the
// permission check lets it through, and its answer never travels through a channel itself.
inline constexpr std::string_view channel_fetch_command = "plugin:__ORVIK_CHANNEL__|fetch";
// The page's registry of event subscriptions and its delivery function, both on `window`.
inline constexpr std::string_view event_listeners_object_name = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view event_listeners_function_name = "__internal_unstable_listeners_function_id__";

}  // namespace orvik::web
