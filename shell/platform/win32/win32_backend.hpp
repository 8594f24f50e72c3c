#pragma once
// The Win32 backend: real windows, menus, monitors and the system theme on Windows.

#include <memory>

#include "platform/platform.hpp"

namespace orvik::platform {

// The message loop starts in Platform::create_event_loop(). Windows group in the taskbar under
// `settings.program_identifier` (the process's application user model id).
std::unique_ptr<Platform> make_win32_backend(const BackendSettings& settings);

}  // namespace orvik::platform
