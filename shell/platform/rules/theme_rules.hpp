#pragma once
// A window's effective theme: what it asked for, else what the application asked for, else what
// the system says. The rules are kept apart from the toolkits that read the system, so that every
// host tests them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvik::platform {

// A window's colours: what it asks for, what it shows, and what it reports when that changes.
enum class Theme { light, dark };

// What the program asked for: the window's own theme, else the application-wide one. With
// neither, the window follows the system.
struct ThemeRequest {
  std::optional<Theme> window;
  std::optional<Theme> app;

  [[nodiscard]] std::optional<Theme> chosen() const { return window ? window : app; }
};

// ---- Windows ----

struct WindowsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};

// Dark title bars exist from Windows 10 build 17763 on (later releases report 10.0 as well).
[[nodiscard]] bool windows_dark_mode_supported(const WindowsVersion& version);
// The window attribute that switches the title bar: 19 before build 18986, 20 from it on.
[[nodiscard]] std::uint32_t windows_dark_mode_attribute(std::uint32_t build);

// What the system answered; nothing where a reading failed.
struct WindowsThemeReading {
  std::optional<std::uint32_t> apps_use_light_theme;  // the "AppsUseLightTheme" value
  bool system_says_dark = false;                      // the system's own dark-mode answer
  std::optional<bool> high_contrast;
};

// Light without dark-mode support; else the requested theme, else the system's.
[[nodiscard]] Theme windows_effective_theme(const WindowsVersion& version, const ThemeRequest& requested,
                                            const WindowsThemeReading& reading);

// ---- freedesktop desktops ----

// What the desktop answered: the portal's "color-scheme" of "org.freedesktop.appearance" (0 no
// preference, 1 dark, 2 light; nothing when no portal answers) and the toolkit's own settings.
struct DesktopThemeReading {
  std::optional<std::uint32_t> portal_color_scheme;
  bool prefer_dark_theme = false;
  std::string theme_name;
};

// A theme named "HighContrast…" is a high-contrast theme.
[[nodiscard]] bool is_high_contrast_theme(std::string_view theme_name);

// The requested theme, else the portal's preference, else the toolkit's settings (the dark
// preference, or a theme name ending in "-dark"); high contrast turns dark into light.
[[nodiscard]] Theme desktop_effective_theme(const ThemeRequest& requested, const DesktopThemeReading& reading);

}  // namespace orvik::platform
