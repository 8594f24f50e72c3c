// Where page-opened windows go, how many a page may open, the shortcut table and the spelling
// languages.

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "platform/browsing/new_window_rules.hpp"
#include "platform/browsing/shortcuts.hpp"
#include "platform/browsing/spelling_languages.hpp"

namespace orvik::platform::browsing {
namespace {

// The live origin is the site's scheme, host and port, with port 443 implied for https. Only that
// origin opens inside the client.
TEST(NewWindowRoute, OnlyTheLiveOriginOpensInTheClient) {
  const std::string site = "https://rivo.example/?src=desktop";
  const std::string live_page = "https://rivo.example/app";
  struct Case {
    std::string target;
    std::string opener;
    NewWindowRoute route;
  };
  // The host is matched case-insensitively and an explicit :443 still matches. An empty target or
  // about:blank opens in the client only when the opener is on the live origin. Other web origins
  // and mailto go to the default browser. File, the client's own orvik scheme, javascript, data,
  // unknown schemes and an http address without a host are dropped.
  const std::vector<Case> cases = {
      {"https://rivo.example/signin", live_page, NewWindowRoute::in_client},
      {"https://RIVO.example:443/callback", live_page, NewWindowRoute::in_client},
      {"", live_page, NewWindowRoute::in_client},
      {"about:blank", live_page, NewWindowRoute::in_client},
      {"about:blank", "https://elsewhere.example/", NewWindowRoute::dropped},
      {"https://rivo.example:8443/", live_page, NewWindowRoute::default_browser},
      {"http://rivo.example/", live_page, NewWindowRoute::default_browser},
      {"https://accounts.example/oauth", live_page, NewWindowRoute::default_browser},
      {"mailto:help@rivo.example", live_page, NewWindowRoute::default_browser},
      {"file:///usr/bin/xterm", live_page, NewWindowRoute::dropped},
      {"orvik://localhost/index.html", live_page, NewWindowRoute::dropped},
      {"javascript:alert(1)", live_page, NewWindowRoute::dropped},
      {"data:text/html,<script>1</script>", live_page, NewWindowRoute::dropped},
      {"ssh://host", live_page, NewWindowRoute::dropped},
      {"http:///nohost", live_page, NewWindowRoute::dropped},
  };
  for (const auto& [target, opener, route] : cases) {
    // Opener and target are printed so a failing case shows which one it was.
    EXPECT_EQ(route_new_window(target, opener, site), route) << target << " from " << opener;
  }
}

TEST(PageWindowSize, SidesAskedForWithinReasonAndTheDefaultOtherwise) {
  struct Case {
    std::optional<double> width, height;
    int expected_width, expected_height;
  };
  // NaN, the infinities, negative numbers and values past the int range are all expected to give
  // the default.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {300, 200, 300, 200},
      {std::nullopt, std::nullopt, 800, 640},
      {std::nullopt, 200, 800, 200},
      {200, 150, 200, 150},
      {4000, 4000, 4000, 4000},
      {199, 149, 800, 640},
      {4001, 0, 800, 640},
      {300.4, 199.6, 300, 200},
      {4294967295.0, 1e300, 800, 640},
      {nan, -infinity, 800, 640},
      {-300, infinity, 800, 640},
  };
  for (const auto& c : cases) {
    const PageWindowSize size = page_window_size(c.width, c.height);
    // value_or(-1) only labels a missing side in the failure message.
    EXPECT_EQ(size.width, c.expected_width) << c.width.value_or(-1) << "x" << c.height.value_or(-1);
    EXPECT_EQ(size.height, c.expected_height) << c.width.value_or(-1) << "x" << c.height.value_or(-1);
  }
}

// Judging by the checks, the first argument caps admissions per second and the second caps windows
// already open.
TEST(PopupLimiter, AHandfulPerSecondAndABoundOnOpenWindows) {
  using namespace std::chrono_literals;
  PopupLimiter limiter(5, 10);
  // Times are built from a fixed point so the test drives the clock itself and no real time
  // passes.
  const auto start = PopupLimiter::Clock::time_point{} + 100s;
  int admitted = 0;
  // Fifty attempts 10 ms apart span 490 ms, all within one second, so only the first five get
  // through.
  for (int i = 0; i < 50; ++i) admitted += limiter.admit(start + i * 10ms, 0) ? 1 : 0;
  EXPECT_EQ(admitted, 5) << "a loop opening windows gets a handful through per second";
  // At 1010 ms the earliest admissions, made at 0 to 40 ms, are more than a second old, which
  // leaves room again.
  EXPECT_TRUE(limiter.admit(start + 1010ms, 0)) << "a second later there is room again";
  // The second argument is the number of windows now open. Ten reaches the bound of 10, while nine
  // stays below it.
  EXPECT_FALSE(limiter.admit(start + 5s, 10)) << "too many windows already open";
  EXPECT_TRUE(limiter.admit(start + 5s, 9));
}

// Each shortcut needs its exact modifiers. Ctrl+= and Ctrl+Shift++ both zoom in. F5 with Shift or
// Ctrl bypasses the cache. An extra Shift or Alt, or another key, leaves the key to the page.
TEST(Shortcuts, TheUsualBrowserKeys) {
  struct Case {
    KeyPress key;
    std::optional<Shortcut> shortcut;
  };
  const std::vector<Case> cases = {
      {{.character = U'r', .control = true}, Shortcut::reload},
      {{.character = U'r', .control = true, .shift = true}, Shortcut::reload_bypassing_cache},
      {{.named = NamedKey::f5}, Shortcut::reload},
      {{.named = NamedKey::f5, .shift = true}, Shortcut::reload_bypassing_cache},
      {{.named = NamedKey::f5, .control = true}, Shortcut::reload_bypassing_cache},
      {{.character = U'=', .control = true}, Shortcut::zoom_in},
      {{.character = U'+', .control = true, .shift = true}, Shortcut::zoom_in},
      {{.character = U'-', .control = true}, Shortcut::zoom_out},
      {{.character = U'0', .control = true}, Shortcut::zoom_reset},
      {{.character = U'p', .control = true}, Shortcut::print},
      {{.character = U'f', .control = true}, Shortcut::find},
      {{.named = NamedKey::left, .alt = true}, Shortcut::back},
      {{.named = NamedKey::right, .alt = true}, Shortcut::forward},
      // Keys that are the page's: plain typing, other combinations.
      {{.character = U'r'}, std::nullopt},
      {{.character = U'p', .control = true, .shift = true}, std::nullopt},
      {{.character = U'f', .control = true, .alt = true}, std::nullopt},
      {{.character = U'c', .control = true}, std::nullopt},
      {{.named = NamedKey::left}, std::nullopt},
      {{.named = NamedKey::left, .control = true, .alt = true}, std::nullopt},
      {{.named = NamedKey::escape, .control = true}, std::nullopt},
      {{.named = NamedKey::f5, .alt = true}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The case index labels failures, since the key itself is not printed.
    EXPECT_EQ(shortcut_for(cases[i].key), cases[i].shortcut) << "case " << i;
  }
}

TEST(SpellingLanguages, TheUsersLanguagesAsDictionaryNames) {
  // The codeset after '.' and the modifier after '@' are dropped, and repeats keep only their
  // first place. So "sw_TZ.UTF-8" and "sw_TZ" give one "sw_TZ", and "en_GB.UTF-8@euro" gives
  // "en_GB". C is left out.
  EXPECT_EQ(spelling_languages({"sw_TZ.UTF-8", "sw_TZ", "sw.UTF-8", "sw", "en_GB.UTF-8@euro", "en_GB", "C"}),
            (std::vector<std::string>{"sw_TZ", "sw", "en_GB"}));
  // C, POSIX and a name with nothing before its codeset give no dictionary at all.
  EXPECT_TRUE(spelling_languages({"C", "POSIX", ".UTF-8"}).empty());
}

}  // namespace
}  // namespace orvik::platform::browsing
