#pragma once
// Names the page side and the native side must agree on. Each has this one home; everything that
// speaks the protocol names the constant.

#include <array>
#include <cstddef>
#include <string_view>

namespace orvik::web {

// The custom scheme local content is served under: "orvik://localhost/" on unix,
// "http://orvik.localhost/" (or https) on windows.
inline constexpr std::string_view app_scheme = "orvik";
// The custom scheme the scheme road of the bridge posts calls to.
inline constexpr std::string_view ipc_scheme = "ipc";
// The global function a page posts its calls through on the unix flavour: the GTK backend's
// web-process extension defines it for each document, bound to that document.
inline constexpr const char* frame_post_function = "__ORVIK_FRAME_POST__";
// The largest call a page may send, on either road, in bytes: the text of a posted message or the
// body of a bridge-scheme request. Local pages send window entries, menus (at most 10,000 items)
// and image bytes, which the posting road carries as JSON numbers (up to four characters a byte):
// 8 MiB holds a 512 x 512 RGBA image twice over. What exceeds it is refused unread.
inline constexpr std::size_t call_message_limit = std::size_t{8} * 1024 * 1024;
// The page API's function that hands a value to a page-side callback: runCallback(id, value).
// Replies, channel messages and events reach the page through it.
inline constexpr std::string_view run_callback_function = "window.__ORVIK_INTERNALS__.runCallback";
// The command a page sends to fetch a channel's parked data. Every caller may send it: the
// permission check lets it through, and its answer never travels through a channel itself.
inline constexpr std::string_view channel_fetch_command = "plugin:__ORVIK_CHANNEL__|fetch";
// The page's registry of event subscriptions and its delivery function, both on `window`.
inline constexpr std::string_view event_listeners_object_name = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view event_listeners_function_name = "__internal_unstable_listeners_function_id__";

// The events the native side emits to pages, under the names the page API listens for.
namespace page_event {
inline constexpr std::string_view resized = "orvik://resize";
inline constexpr std::string_view moved = "orvik://move";
inline constexpr std::string_view close_requested = "orvik://close-requested";
inline constexpr std::string_view destroyed = "orvik://destroyed";
inline constexpr std::string_view focused = "orvik://focus";
inline constexpr std::string_view blurred = "orvik://blur";
inline constexpr std::string_view scale_changed = "orvik://scale-change";
inline constexpr std::string_view theme_changed = "orvik://theme-changed";
inline constexpr std::string_view window_created = "orvik://window-created";
inline constexpr std::string_view webview_created = "orvik://webview-created";
inline constexpr std::string_view drag_entered = "orvik://drag-enter";
inline constexpr std::string_view dragged_over = "orvik://drag-over";
inline constexpr std::string_view dropped = "orvik://drag-drop";
inline constexpr std::string_view drag_left = "orvik://drag-leave";
inline constexpr std::array all = {resized,         moved,          close_requested, destroyed, focused,
                                   blurred,         scale_changed,  theme_changed,   window_created,
                                   webview_created, drag_entered,   dragged_over,    dropped,   drag_left};
}  // namespace page_event

}  // namespace orvik::web
