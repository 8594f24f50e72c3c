#pragma once
// The system's light or dark app theme as Windows reports it, and a window's title bar switched
// to match.

#include <optional>

#include "platform/rules/theme_rules.hpp"
#include "platform/win32/win32_compat.hpp"

namespace orvik::platform::win32 {

// The running release, as the theme rules take it.
[[nodiscard]] WindowsVersion windows_version();

// The "AppsUseLightTheme" value of the current user, the system's own dark-mode answer and the
// high-contrast state, read now.
[[nodiscard]] WindowsThemeReading read_windows_theme();

// The effective theme of a window that asked for `requested`.
[[nodiscard]] Theme evaluate_theme(const ThemeRequest& requested);

// Switches the title bar to `theme` where the release has dark title bars. With `repaint` the
// frame is drawn again at once (an explicit request; a settings change repaints by itself).
// Failures are dropped: the window keeps the title bar it had.
void apply_title_bar_theme(HWND window, Theme theme, bool repaint);

}  // namespace orvik::platform::win32
