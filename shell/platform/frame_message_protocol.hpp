#pragma once
// How a page's message reaches the UI process on the unix flavour: the GTK backend's web-process
// extension gives every frame a function that sends the message with the frame's own address as
// a user message ("(ssbt)": body, frame address, main frame, frame id). A reply meant for a child
// frame goes back the same way ("(ts)": frame id, script), since the UI process can only run
// scripts in the main frame itself.

namespace orvik::platform {

inline constexpr const char* frame_post_function = "__ORVIK_FRAME_POST__";
inline constexpr const char* frame_message_name = "orvik-frame-message";
inline constexpr const char* frame_evaluate_name = "orvik-frame-evaluate";
// The extension's folder, relative to the folder of the executable.
inline constexpr const char* web_extensions_folder = "web-extensions";

}  // namespace orvik::platform
