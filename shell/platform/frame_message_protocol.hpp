#pragma once
// How a page's message reaches the UI process on the unix flavour: the GTK backend's web-process
// extension gives every frame a function that sends the message with the frame's own address as
// a user message ("(ssb)": body, frame address, main frame).

namespace orvik::platform {

inline constexpr const char* frame_post_function = "__ORVIK_FRAME_POST__";
inline constexpr const char* frame_message_name = "orvik-frame-message";
// The extension's folder, relative to the folder of the executable.
inline constexpr const char* web_extensions_folder = "web-extensions";

}  // namespace orvik::platform
