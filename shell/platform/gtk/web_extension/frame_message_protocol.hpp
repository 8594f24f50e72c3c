#pragma once
// How the GTK backend and its web-process extension talk; private to the two. The extension gives
// every document its own posting function (named by web::frame_post_function), bound to that
// document: a call through a function whose document has left its frame is refused in the web
// process. Messages carry the document's identity, a frame id and a token drawn at random for the
// document, and everything the UI process hands to a document names both, so the extension drops
// it once the frame holds another document.
//
// Web process -> UI process (user messages to the view):
//   message_from_document  "(ssbtt)" body, document address, main frame, frame, token
//   document_created       "(tbts)"  frame, main frame, token, address
//   document_gone          "(tt)"    frame, token
// UI process -> web process (user messages to the page, or the reply to a message_from_document,
// which travels in one order with them):
//   deliver_script         "(tts)"   frame, token, script
//   deliver_json           "(ttus)"  frame, token, callback id, JSON text: the value handed to the
//                                    page API's callback function (web::run_callback_function)
//   deliver_bytes          "(ttsay)" frame, token, function script, bytes
//   no_answer              none      (a reply only: the call was answered another way)

namespace orvik::platform::gtk::frame_wire {

inline constexpr const char* message_from_document = "orvik-document-message";
inline constexpr const char* document_created_message = "orvik-document-created";
inline constexpr const char* document_gone_message = "orvik-document-gone";
inline constexpr const char* deliver_script_message = "orvik-deliver-script";
inline constexpr const char* deliver_json_message = "orvik-deliver-json";
inline constexpr const char* deliver_bytes_message = "orvik-deliver-bytes";
inline constexpr const char* no_answer_message = "orvik-no-answer";
// The extension's folder, relative to the folder of the executable.
inline constexpr const char* web_extensions_folder = "web-extensions";

}  // namespace orvik::platform::gtk::frame_wire
