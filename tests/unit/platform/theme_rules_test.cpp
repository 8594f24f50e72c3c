// The effective theme of a window on both kinds of system, as tables: the window's own theme,
// else the application's, else the system's.

#include <gtest/gtest.h>

#include "platform/rules/theme_rules.hpp"

namespace orvik::platform {
namespace {

constexpr auto light = Theme::light;
constexpr auto dark = Theme::dark;

// A version counts as supporting dark mode only at major 10, minor 0 and build 17763 or later:
// 17762 fails by one build, 6.3 fails even with build 99999, and 10.1 fails even with build 19041.
// The attribute number depends on the build alone, with the switch between 18985 and 18986.
TEST(ThemeRulesTest, WindowsFeatureAndAttributeFollowTheBuild) {
  struct Case {
    WindowsVersion version;
    bool supported;
  };
  const Case cases[] = {
      {{10, 0, 17762}, false}, {{10, 0, 17763}, true}, {{10, 0, 22631}, true},
      {{6, 3, 99999}, false},  {{10, 1, 19041}, false},
  };
  for (const auto& c : cases) {
    // The failure message prints only the major number and the build, so the 10.1 case shows as
    // "10.19041".
    EXPECT_EQ(windows_dark_mode_supported(c.version), c.supported) << c.version.major << "." << c.version.build;
  }
  EXPECT_EQ(windows_dark_mode_attribute(17763), 19u);
  EXPECT_EQ(windows_dark_mode_attribute(18985), 19u);
  EXPECT_EQ(windows_dark_mode_attribute(18986), 20u);
  EXPECT_EQ(windows_dark_mode_attribute(22631), 20u);
}

// Build 19045 is above the 17763 threshold, so these cases test the theme rules rather than the
// version gate.
TEST(ThemeRulesTest, WindowsEffectiveTheme) {
  const WindowsVersion modern{10, 0, 19045};
  struct Case {
    const char* name;
    WindowsVersion version;
    ThemeRequest requested;
    // Per the case names, the reading holds the stored setting (unreadable when absent), the
    // system's own dark answer that is used only when the setting is unreadable, and the
    // high-contrast flag (unreadable when absent).
    WindowsThemeReading reading;
    Theme expected;
  };
  // The cases fix this order: a build below 17763 gives light no matter who asked; then the
  // window's request; then the application's request; then the setting, where only 0 means dark
  // and an unreadable setting defers to the system's answer. High contrast turns a derived dark
  // into light but never overrides a request, and an unreadable high-contrast flag counts as off.
  const Case cases[] = {
      {"too old for dark mode: light whatever was asked", {10, 0, 17134}, {dark, std::nullopt}, {0, true, false}, light},
      {"requested light wins over a dark setting", modern, {light, std::nullopt}, {0, true, false}, light},
      {"requested dark wins over a light setting and high contrast", modern, {dark, std::nullopt}, {1, false, true}, dark},
      {"setting 0 is dark", modern, {}, {0, false, false}, dark},
      {"any other setting is light", modern, {}, {1, true, false}, light},
      {"setting 7 is light too", modern, {}, {7, true, false}, light},
      {"unreadable setting: the system says dark", modern, {}, {std::nullopt, true, false}, dark},
      {"unreadable setting: the system says light", modern, {}, {std::nullopt, false, false}, light},
      {"high contrast turns dark into light", modern, {}, {0, false, true}, light},
      {"unreadable high contrast keeps dark", modern, {}, {0, false, std::nullopt}, dark},
      {"the application's dark wins over a light setting", modern, {{}, dark}, {1, false, false}, dark},
      {"the window's light wins over the application's dark", modern, {light, dark}, {0, true, false}, light},
      {"too old for dark mode: light whatever the application asked", {10, 0, 17134}, {{}, dark}, {0, true, false},
       light},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_effective_theme(c.version, c.requested, c.reading), c.expected) << c.name;
  }
}

// Here the reading is the portal's preference (absent when there is no portal), the toolkit's
// dark-preference flag, and the toolkit's theme name.
TEST(ThemeRulesTest, DesktopEffectiveTheme) {
  struct Case {
    const char* name;
    ThemeRequest requested;
    DesktopThemeReading reading;
    Theme expected;
  };
  // Portal value 1 means dark and 2 means light, and either beats the toolkit. Value 0 and unknown
  // values such as 9 fall back to the toolkit: its flag, or a theme name ending in "-dark" in any
  // case ("Yaru-Dark", "Arc-dark"), while "darkish" does not count. Theme names "HighContrast" and
  // "HighContrastInverse" force light over any derived dark. A window or application request
  // always wins, even over high contrast.
  const Case cases[] = {
      {"requested wins over the portal", {light, std::nullopt}, {1u, true, "Adwaita-dark"}, light},
      {"requested dark wins over high contrast", {dark, std::nullopt}, {2u, false, "HighContrast"}, dark},
      {"portal prefers dark", {}, {1u, false, "Adwaita"}, dark},
      {"portal prefers light over the toolkit's dark settings", {}, {2u, true, "Adwaita-dark"}, light},
      {"portal without preference: the toolkit's dark preference", {}, {0u, true, "Adwaita"}, dark},
      {"no portal: a theme name ending in -dark", {}, {std::nullopt, false, "Yaru-Dark"}, dark},
      {"no portal, plain theme", {}, {std::nullopt, false, "Adwaita"}, light},
      {"an unknown portal value falls back to the toolkit", {}, {9u, false, "Arc-dark"}, dark},
      {"a theme merely containing dark is not dark", {}, {std::nullopt, false, "darkish"}, light},
      {"high contrast turns the portal's dark into light", {}, {1u, false, "HighContrast"}, light},
      {"high contrast inverse is high contrast too", {}, {std::nullopt, true, "HighContrastInverse"}, light},
      {"the application's dark wins over the portal's light", {{}, dark}, {2u, false, "Adwaita"}, dark},
      {"the application's light wins over the toolkit's dark", {{}, light}, {std::nullopt, true, "Adwaita-dark"}, light},
      {"the window's light wins over the application's dark", {light, dark}, {1u, false, "Adwaita"}, light},
      {"the window's dark wins over the application's light", {dark, light}, {2u, false, "Adwaita"}, dark},
      {"the application's dark is an explicit choice: high contrast keeps it", {{}, dark}, {2u, false, "HighContrast"},
       dark},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop_effective_theme(c.requested, c.reading), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace orvik::platform
