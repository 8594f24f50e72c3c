#pragma once
// The task dialog that tells the user no web engine runtime is installed: title "Error", the
// error icon, one OK button, cancellation allowed, and a link to the engine's download page that
// opens with the shell's default handler.

#include <windows.h>

#include <string>

#include "platform/rules/engine_arguments.hpp"

namespace orvik::platform::win32 {

// The dialog's text with the link as task-dialog markup.
[[nodiscard]] std::wstring missing_engine_dialog_text(const MissingEngineNotice& notice);

// Shows the dialog modally (owned by `owner`, which may be null) and returns when it closes.
// Returns false when the dialog could not be shown at all.
bool show_missing_engine_dialog(HWND owner);

}  // namespace orvik::platform::win32
