/*
 * Resolves light or dark for a window on Windows and on freedesktop desktops from a program
 * request and the system's readings. A window's or the application's request takes precedence (on
 * Windows only once dark mode is supported); otherwise a dark candidate from the system passes
 * through one high-contrast step that can only turn dark into light.
 */
#include "platform/rules/theme_rules.hpp"

#include <algorithm>
#include <cctype>

namespace orvik::platform {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Folds case byte by byte through tolower on unsigned values, so only single-byte letters match
  // without case.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A dark candidate stays dark only when high contrast is known to be off or cannot be read.
Theme after_high_contrast(bool dark, std::optional<bool> high_contrast) {
  // A missing high-contrast reading counts as off, so dark with nothing read stays dark.
  return dark && !high_contrast.value_or(false) ? Theme::dark : Theme::light;
}

}  // namespace

bool windows_dark_mode_supported(const WindowsVersion& version) {
  // Needs exactly 10.0 with build 17763 or later; any other major or minor never qualifies.
  return version.major == 10 && version.minor == 0 && version.build > 17762;
}

std::uint32_t windows_dark_mode_attribute(std::uint32_t build) {
  // E.g. build 18362 gives 19 and build 19041 gives 20.
  return build < 18986 ? 19 : 20;
}

Theme windows_effective_theme(const WindowsVersion& version, const ThemeRequest& requested,
                              const WindowsThemeReading& reading) {
  if (!windows_dark_mode_supported(version)) return Theme::light;
  // The version test comes first, so an unsupported release is light even when dark was requested.
  if (const auto chosen = requested.chosen()) return *chosen;
  const bool dark =
      reading.apps_use_light_theme ? *reading.apps_use_light_theme == 0 : reading.system_says_dark;
  return after_high_contrast(dark, reading.high_contrast);
}

bool is_high_contrast_theme(std::string_view theme_name) {
  constexpr std::string_view prefix = "highcontrast";
  // Matches the prefix without case, e.g. "HighContrastInverse" and "highcontrast".
  return theme_name.size() >= prefix.size() && equal_ignoring_case(theme_name.substr(0, prefix.size()), prefix);
}

Theme desktop_effective_theme(const ThemeRequest& requested, const DesktopThemeReading& reading) {
  if (const auto chosen = requested.chosen()) return *chosen;
  bool dark = false;
  const auto scheme = reading.portal_color_scheme.value_or(0);
  // Only 1 and 2 decide; 0, a missing portal or any other value fall to the toolkit settings.
  if (scheme == 1 || scheme == 2) {
    dark = scheme == 1;
  } else {  // no portal, no preference, or a value this program does not know
    constexpr std::string_view suffix = "-dark";
    const std::string_view name = reading.theme_name;
    // The suffix is matched without case, e.g. "Adwaita-Dark" counts as dark.
    dark = reading.prefer_dark_theme ||
           (name.size() >= suffix.size() && equal_ignoring_case(name.substr(name.size() - suffix.size()), suffix));
  }
  // High contrast comes from the theme name here, and it applies even when the portal decided
  // dark.
  return after_high_contrast(dark, is_high_contrast_theme(reading.theme_name));
}

}  // namespace orvik::platform
