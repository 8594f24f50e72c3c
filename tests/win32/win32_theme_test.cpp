// The system's app theme, read from the registry of the test's Wine prefix, and its changes.

#include "platform/win32/win32_theme.hpp"
#include "win32_fixture.hpp"

namespace orvik::platform::win32::testing {
namespace {

constexpr wchar_t personalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets "AppsUseLightTheme" for the test and puts back what was there before.
class AppsUseLightTheme {
 public:
  AppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                     &size) == ERROR_SUCCESS) {
      before_ = value;
    }
  }
  ~AppsUseLightTheme() {
    if (before_) {
      set(*before_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme");
    }
  }
  void set(DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_DWORD, &value, sizeof(value)),
              ERROR_SUCCESS);
  }

 private:
  std::optional<DWORD> before_;
};

// What Windows sends every window when the user switches the app theme.
void announce_theme_change(HWND window) {
  SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
}

class ThemeTest : public Win32Test {
 protected:
  void SetUp() override {
    Win32Test::SetUp();
    // Releases before Windows 10 1809 have no dark app theme; a Wine prefix reports Windows 10
    // once told to (`winecfg -v win10`, as scripts/test-windows.sh does).
    const WindowsVersion version = windows_version();
    ASSERT_TRUE(windows_dark_mode_supported(version))
        << "Windows " << version.major << "." << version.minor << "." << version.build << " has no dark app theme";
  }
  AppsUseLightTheme setting_;
};

TEST_F(ThemeTest, RegistryValueZeroGivesTheDarkThemeAndASettingsChangeTurnsItBack) {
  setting_.set(0);
  RecordingWindowDelegate delegate;
  Window& window = make_window({.title = "theme", .visible = false}, delegate);
  HWND handle = native(window);
  EXPECT_EQ(window.state().theme, Theme::dark);
  EXPECT_TRUE(delegate.all<window_event::ThemeChanged>().empty());

  setting_.set(1);
  announce_theme_change(handle);
  EXPECT_EQ(window.state().theme, Theme::light);
  setting_.set(0);
  announce_theme_change(handle);
  EXPECT_EQ(window.state().theme, Theme::dark);
  // A notification that changes nothing reports nothing.
  announce_theme_change(handle);

  const auto changes = delegate.all<window_event::ThemeChanged>();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].theme, Theme::light);
  EXPECT_EQ(changes[1].theme, Theme::dark);
}

TEST_F(ThemeTest, WindowWithAThemeOfItsOwnIgnoresTheSystemUntilItFollowsItAgain) {
  setting_.set(1);
  RecordingWindowDelegate delegate;
  Window& window = make_window({.title = "own theme", .visible = false, .theme = Theme::dark}, delegate);
  HWND handle = native(window);
  EXPECT_EQ(window.state().theme, Theme::dark);
  announce_theme_change(handle);
  EXPECT_EQ(window.state().theme, Theme::dark);
  EXPECT_TRUE(delegate.all<window_event::ThemeChanged>().empty());

  // Following the system again is evaluated at once and reported.
  window.apply(window_change::ThemeChange{std::nullopt});
  EXPECT_EQ(window.state().theme, Theme::light);
  ASSERT_EQ(delegate.all<window_event::ThemeChanged>().size(), 1u);

  // The application's theme comes before the system's.
  platform().set_app_theme(Theme::dark);
  EXPECT_EQ(window.state().theme, Theme::dark);
  announce_theme_change(handle);
  EXPECT_EQ(window.state().theme, Theme::dark);
  EXPECT_EQ(delegate.all<window_event::ThemeChanged>().size(), 2u);
}

}  // namespace
}  // namespace orvik::platform::win32::testing
