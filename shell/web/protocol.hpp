#pragma once
// Names the page side and the native side must agree on. Each has this one home; everything that
// speaks the protocol names the constant.

#include <cstddef>
#include <string_view>

namespace orvik::web {

// The custom scheme local content is served under: "orvik://localhost/" on unix,
// "http://orvik.localhost/" (or https) on windows.
inline constexpr std::string_view app_scheme = "orvik";
// The custom scheme the scheme road of the bridge posts calls to.
inline constexpr std::string_view ipc_scheme = "ipc";
// The largest call a page may send, on either road, in bytes: the text of a posted message or the
// body of a bridge-scheme request. Local pages send window entries, menus (at most 10,000 items)
// and image bytes, which the posting road carries as JSON numbers (up to four characters a byte):
// 8 MiB holds a 512 x 512 RGBA image twice over. What exceeds it is refused unread.
inline constexpr std::size_t call_message_limit = std::size_t{8} * 1024 * 1024;
// The command a page sends to fetch a channel's parked data. Every caller may send it: the
// permission check lets it through, and its answer never travels through a channel itself.
inline constexpr std::string_view channel_fetch_command = "plugin:__ORVIK_CHANNEL__|fetch";
// The page's registry of event subscriptions and its delivery function, both on `window`.
inline constexpr std::string_view event_listeners_object_name = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view event_listeners_function_name = "__internal_unstable_listeners_function_id__";

}  // namespace orvik::web
