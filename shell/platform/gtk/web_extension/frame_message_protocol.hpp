#pragma once
// How the GTK backend and its web-process extension talk; private to the two. The extension gives
// every document its own posting function (named by web::frame_post_function), bound to that
// document: a call through a function whose document has left its frame is refused in the web
// process. Messages carry the document's identity, a frame id and a token drawn at random for the
// document, and everything the UI process hands to a document names both, so the extension drops
// it once the frame holds another document.
//
// Web process -> UI process (user messages to the view, or frames of the direct channel):
//   message_from_document  "(ssbtt)" body, document address, main frame, frame, token
//   document_created       "(tbts)"  frame, main frame, token, address
//   document_gone          "(tt)"    frame, token
//   channel_page           "(t)"     the page's key (always a user message to the view; see below)
// UI process -> web process (user messages to the page, or the reply to a message_from_document
// that came as a user message, which travels in one order with them):
//   deliver_script         "(tts)"   frame, token, script
//   deliver_json           "(ttus)"  frame, token, callback id, JSON text: the value handed to the
//                                    page API's callback function (web::run_callback_function)
//   deliver_bytes          "(ttsay)" frame, token, function script, bytes
//   no_answer              none      (a reply only: the call was answered another way)
//
// The web process's messages travel on one of two roads, chosen once per web process. The direct
// channel (frame_channel.hpp): the UI process listens on an abstract stream socket whose name and
// a secret it hands each web process as the extension's initialization data "(ss)"; the extension
// connects, sends channel_hello (page 0, key 0, the secret as a string) first, and from then on
// sends every web-process message above but channel_page as a frame (page id, page key, name,
// parameters), one order for all of them; a message_from_document then has no reply of its own.
// A connection that does not open with the secret, from a process of another user, or with a
// frame past channel_frame_limit is closed. Without the channel (no data, the socket cannot be
// reached, or it broke) the messages go as the engine's user messages.
//
// A frame names its page itself, which the engine's messages to a view never need to: so that a
// web process can speak only for its own pages, the extension draws a key for each page when the
// page is made and tells it to the page's view in channel_page, which the engine delivers to that
// view and no other. The UI process takes a frame for a view only with a key that view was told;
// a frame that comes before its key waits for it.
//
// The UI process's deliveries always go as the engine's messages, which keep them in one order
// with everything else the engine tells the page (an editing command, a zoom, a navigation): a
// command's effect is there before its answer.

#include <cstddef>

namespace orvik::platform::gtk::frame_wire {

inline constexpr const char* message_from_document = "orvik-document-message";
inline constexpr const char* document_created_message = "orvik-document-created";
inline constexpr const char* document_gone_message = "orvik-document-gone";
inline constexpr const char* deliver_script_message = "orvik-deliver-script";
inline constexpr const char* deliver_json_message = "orvik-deliver-json";
inline constexpr const char* deliver_bytes_message = "orvik-deliver-bytes";
inline constexpr const char* no_answer_message = "orvik-no-answer";
inline constexpr const char* channel_hello_message = "orvik-channel-hello";
inline constexpr const char* channel_page_message = "orvik-channel-page";
// The largest frame either end takes: far past any message (a call is at most 8 MiB of text; a
// delivery of bytes is as large as the reply that makes it), only a bound for a stream gone wrong.
inline constexpr std::size_t channel_frame_limit = std::size_t{1} << 31;
// The extension's folder, relative to the folder of the executable.
inline constexpr const char* web_extensions_folder = "web-extensions";

}  // namespace orvik::platform::gtk::frame_wire
