/*
 * Reads the user's app theme and high-contrast state, turns a window's requested theme into light
 * or dark, and sets a window's title bar to match through a window attribute chosen by the
 * release's build. evaluate_theme reads the system only when the request leaves the choice to it.
 */
#include "platform/win32/win32_theme.hpp"

namespace orvik::platform::win32 {

WindowsVersion windows_version() {
  const auto version = compat::os_version();
  return {version.major, version.minor, version.build};
}

WindowsThemeReading read_windows_theme() {
  WindowsThemeReading reading;
  DWORD value = 0;
  DWORD size = sizeof(value);
  // When AppsUseLightTheme exists, its value (nonzero for light) is used; otherwise the system's
  // own dark answer is read instead.
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS) {
    reading.apps_use_light_theme = value;
  } else {
    reading.system_says_dark = compat::system_says_dark();
  }
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  // If the query fails, high_contrast keeps its default.
  if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0)) {
    reading.high_contrast = (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
  }
  return reading;
}

Theme evaluate_theme(const ThemeRequest& requested) {
  const WindowsVersion version = windows_version();
  // Releases without dark mode always get light, even when dark was asked for explicitly.
  if (!windows_dark_mode_supported(version)) return Theme::light;
  // The system is asked only for windows that follow it.
  if (const auto chosen = requested.chosen()) return *chosen;
  return windows_effective_theme(version, requested, read_windows_theme());
}

void apply_title_bar_theme(HWND window, Theme theme, bool repaint) {
  const WindowsVersion version = windows_version();
  if (!windows_dark_mode_supported(version)) return;
  const BOOL dark = theme == Theme::dark ? TRUE : FALSE;
  // The attribute's identifier depends on the build; a failure here is not reported.
  compat::set_window_attribute(window, windows_dark_mode_attribute(version.build), &dark, sizeof(dark));
  if (!repaint) return;
  // Two activation messages, the first with the inverse of the real state, make the default
  // procedure draw the frame again now.
  const bool active = GetActiveWindow() == window;
  DefWindowProcW(window, WM_NCACTIVATE, active ? FALSE : TRUE, 0);
  DefWindowProcW(window, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
}

}  // namespace orvik::platform::win32
