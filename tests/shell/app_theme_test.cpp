// The application-wide theme on the headless backend: windows without a theme of their own follow
// it before the desktop, hear `orvik://theme-changed` only when their theme really changes, and a
// window with its own theme keeps it.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "headless_shell.hpp"
#include "variant_grants.hpp"
#include "window_grants.hpp"

namespace orvik {
namespace {

using test_support::HeadlessShell;

constexpr std::array<std::string_view, 1> any_window{"*"};
constexpr std::array<bridge::GrantRecord, 1> app_theme_grant{{
    {"plugin:app|set_app_theme", false, "", any_window, {}},
}};

test_support::HeadlessShellOptions theme_commands_granted() {
  auto options = test_support::window_families_granted("orvik-app-theme-test");
  options.adjust_context = [](app::AppContext& context) {
    test_support::grant_window_families(context);
    test_support::merge_variant_grants(context.permissions, app_theme_grant);
  };
  return options;
}

class AppThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(harness_.setup_error(), "");
    harness_.open_window("second");
    // Page `main` hears the theme changes of both windows.
    for (const char* label : {"main", "second"}) {
      const auto reply = harness_.call("plugin:event|listen", R"({"event":"orvik://theme-changed","target":)"
                                                              R"({"kind":"Window","label":")" +
                                                                  std::string(label) + R"("},"handler":1})");
      ASSERT_TRUE(reply.ok) << reply.value;
      listener_[label] = reply.value;
    }
    harness_.delivered();
  }

  // What a call changed: the theme-changed deliveries it caused, as "label theme".
  std::vector<std::string> changes_after(const std::string& command, const std::string& payload) {
    auto scripts = harness_.call_scripts(command, payload);
    const auto reply = test_support::reply_of(scripts.back());
    EXPECT_TRUE(reply && reply->ok) << command << " " << scripts.back();
    return theme_deliveries(scripts);
  }
  std::vector<std::string> theme_deliveries() { return theme_deliveries(harness_.delivered()); }
  std::vector<std::string> theme_deliveries(const std::vector<std::string>& scripts) {
    std::vector<std::string> found;
    for (const auto& script : scripts) {
      for (const auto& [label, id] : listener_) {
        for (const char* theme : {"light", "dark"}) {
          const std::string delivery = "deliver({ event: 'orvik://theme-changed', payload: \"" + std::string(theme) +
                                       "\" }, [" + id + "])";
          if (script.find(delivery) != std::string::npos) found.push_back(label + " " + theme);
        }
      }
    }
    return found;
  }
  std::string theme_of(const std::string& label) {
    return harness_.call("plugin:window|theme", R"({"label":")" + label + R"("})").value;
  }

  HeadlessShell harness_{theme_commands_granted()};
  std::map<std::string, std::string> listener_;
};

using Changes = std::vector<std::string>;

TEST_F(AppThemeTest, WindowsWithoutAThemeOfTheirOwnFollowTheApplicationBeforeTheDesktop) {
  // Window `second` asks for light itself; the desktop is light, so nothing changes yet.
  EXPECT_EQ(changes_after("plugin:window|set_theme", R"({"label":"second","value":"light"})"), Changes{});

  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"dark"})"), Changes{"main dark"});
  EXPECT_EQ(theme_of("main"), R"("dark")");
  EXPECT_EQ(theme_of("second"), R"("light")");
  // The same theme again changes nothing and tells no one.
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"dark"})"), Changes{});

  // The desktop turns dark: the application's theme still decides, so no page hears anything.
  harness_.platform().set_desktop_theme({1u, false, "Adwaita"});
  EXPECT_EQ(theme_deliveries(), Changes{});
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"light"})"), Changes{"main light"});

  // Without an application theme the desktop decides again.
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":null})"), Changes{"main dark"});
  // Window `second` drops its own theme: it follows the desktop from now on.
  EXPECT_EQ(changes_after("plugin:window|set_theme", R"({"label":"second","value":null})"), Changes{"second dark"});
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"light"})"), (Changes{"main light", "second light"}));
}

TEST_F(AppThemeTest, AWindowsOwnThemeWinsOverTheApplications) {
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"dark"})"), (Changes{"main dark", "second dark"}));
  EXPECT_EQ(changes_after("plugin:window|set_theme", R"({"label":"second","value":"light"})"), Changes{"second light"});
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"light"})"), Changes{"main light"});
  EXPECT_EQ(changes_after("plugin:app|set_app_theme", R"({"theme":"dark"})"), Changes{"main dark"});
  EXPECT_EQ(theme_of("second"), R"("light")");
}

}  // namespace
}  // namespace orvik
