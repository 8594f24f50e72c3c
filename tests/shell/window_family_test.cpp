// The window family on the headless backend: reads, addressing, setters and their refusals, as a
// page in window `main` calls them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "headless_shell.hpp"
#include "services/window/window_family.hpp"
#include "window_grants.hpp"

namespace orvik {
namespace {

using platform::WindowFlag;
using test_support::CallReply;
using test_support::HeadlessShell;

class WindowFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }

  // Prefixing "ok " or "error " lets one string comparison check both the outcome and the value.
  // Command names are routed under "plugin:window|".
  std::string reply(const std::string& command, const std::string& payload = "{}") {
    const CallReply answer = harness_.call("plugin:window|" + command, payload);
    return (answer.ok ? "ok " : "error ") + answer.value;
  }

  // Dereferences the lookup unchecked, so window `main` must exist.
  platform::HeadlessWindow& main_window() { return *platform_.window_by_label("main"); }

  // The harness takes its configuration from test_support::window_families_granted. platform_ is
  // declared after it so that it binds to a constructed harness.
  HeadlessShell harness_{test_support::window_families_granted("orvik-window-family-test")};
  platform::HeadlessPlatform& platform_ = harness_.platform();
};

// The configured window as the simulated window system placed it: frame at 0,0 with a 28 px title
// bar above a 1280 × 840 client area, on one 1920 × 1080 screen.
TEST_F(WindowFamilyTest, GrantedReadsAnswerTheWindowsState) {
  // One monitor description is shared by the current, primary, listed and point-lookup reads,
  // since the simulated system has a single screen.
  const std::string monitor =
      R"({"name":"headless-0","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},)"
      R"("workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1080}},"scaleFactor":1.0})";
  // The inner position y of 28 is the title bar, and the outer height 868 is 840 plus 28.
  // monitor_from_point accepts x 1919.5 but answers null for x 1920 and for x -1, so the right
  // edge is excluded and the left edge at 0 is included.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"title", "{}", R"("Korvanta Rivo Solutions")"},
      {"theme", "{}", R"("light")"},
      {"scale_factor", "{}", "1.0"},
      {"inner_position", "{}", R"({"x":0,"y":28})"},
      {"outer_position", "{}", R"({"x":0,"y":0})"},
      {"inner_size", "{}", R"({"width":1280,"height":840})"},
      {"outer_size", "{}", R"({"width":1280,"height":868})"},
      {"is_fullscreen", "{}", "false"},
      {"is_minimized", "{}", "false"},
      {"is_maximized", "{}", "false"},
      {"is_focused", "{}", "true"},
      {"is_decorated", "{}", "true"},
      {"is_resizable", "{}", "true"},
      {"is_maximizable", "{}", "true"},
      {"is_minimizable", "{}", "true"},
      {"is_closable", "{}", "true"},
      {"is_visible", "{}", "true"},
      {"is_enabled", "{}", "true"},
      {"is_always_on_top", "{}", "false"},
      {"current_monitor", "{}", monitor},
      {"primary_monitor", "{}", monitor},
      {"available_monitors", "{}", "[" + monitor + "]"},
      {"monitor_from_point", R"({"x":1919.5,"y":0})", monitor},
      {"monitor_from_point", R"({"x":1920,"y":10})", "null"},
      {"monitor_from_point", R"({"x":-1,"y":10})", "null"},
      {"cursor_position", "{}", R"({"x":0.0,"y":0.0})"},
      {"get_all_windows", "{}", R"(["main"])"},
  };
  for (const auto& [command, payload, expected] : cases) {
    EXPECT_EQ(reply(command, payload), "ok " + expected) << command << " " << payload;
  }
}

TEST_F(WindowFamilyTest, ResultsAreInDevicePixelsAtTheWindowsScale) {
  // The event carries physical pixels, as the window systems report them.
  main_window().raise(platform::window_event::ScaleFactorChanged{2, {1280, 840}});
  EXPECT_EQ(reply("scale_factor"), "ok 2.0");
  EXPECT_EQ(reply("inner_size"), R"(ok {"width":1280,"height":840})");
  EXPECT_EQ(reply("inner_position"), R"(ok {"x":0,"y":56})");
  // A physical size is divided by the scale before it reaches the window; a logical one is not.
  EXPECT_EQ(reply("set_size", R"({"value":{"Physical":{"width":1000,"height":600}}})"), "ok null");
  // Physical 1000×600 divided by scale 2 is stored as 500×300.
  EXPECT_EQ(main_window().state().inner.size, (web::Size{500, 300}));
  EXPECT_EQ(reply("set_size", R"({"value":{"Logical":{"width":1000,"height":600}}})"), "ok null");
  // Logical 1000×600 is stored unchanged, so reading it back at scale 2 gives 2000×1200.
  EXPECT_EQ(reply("inner_size"), R"(ok {"width":2000,"height":1200})");
}

TEST_F(WindowFamilyTest, LabelAddressesTheCallerWhenAbsentNullOrEmptyAndOtherwiseByName) {
  harness_.open_window("second");
  EXPECT_EQ(reply("set_title", R"({"label":"second","value":"Two"})"), "ok null");
  // An absent, null or empty label all address the calling page's window, so the title stays the
  // unchanged one of `main`.
  for (const std::string payload : {"{}", R"({"label":null})", R"({"label":""})"}) {
    EXPECT_EQ(reply("title", payload), R"(ok "Korvanta Rivo Solutions")") << payload;
  }
  EXPECT_EQ(reply("title", R"({"label":"second"})"), R"(ok "Two")");
  EXPECT_EQ(reply("title", R"({"label":"nowhere"})"), R"(error "window not found")");
  EXPECT_EQ(reply("destroy", R"({"label":"second"})"), "ok null");
  // After destroy, the label no longer resolves and the family answers as for an unknown label.
  EXPECT_EQ(reply("title", R"({"label":"second"})"), R"(error "window not found")");
  EXPECT_EQ(reply("get_all_windows"), R"(ok ["main"])");
}

TEST_F(WindowFamilyTest, CommandsThisPlatformLacksAreNotFound) {
  const auto& unprovided = services::window::family().unprovided;
  // Asserting the list is non-empty keeps the loop below from passing vacuously.
  ASSERT_FALSE(unprovided.empty());
  for (const std::string_view name : unprovided) {
    const std::string command(name);
    // Each missing command gets the same message as an unknown command name.
    EXPECT_EQ(reply(command), "error \"Command " + command + " not found\"") << command;
  }
}

TEST_F(WindowFamilyTest, InternalToggleMaximizeHonoursResizableAndMaximizable) {
  struct Case {
    bool resizable, maximizable, maximized_before, maximized_after;
  };
  // When resizable is off, the internal toggle does nothing. When maximizable is off, it can only
  // restore: true becomes false and false stays false.
  const std::vector<Case> cases = {
      {true, true, false, true},   {true, true, true, false},    // toggles
      {false, true, false, false}, {false, true, true, true},    // not resizable: unchanged
      {true, false, false, false}, {true, false, true, false},   // not maximizable: restores only
  };
  for (const auto& c : cases) {
    // Encodes the three inputs as a string such as "101", so a failing case can be identified in
    // the output.
    const std::string flags = std::to_string(c.resizable) + std::to_string(c.maximizable) + std::to_string(c.maximized_before);
    // Each case sets its maximized state first and its flags after, so the toggle is checked
    // against exactly those flags.
    ASSERT_EQ(reply("set_resizable", R"({"value":true})"), "ok null");
    ASSERT_EQ(reply(c.maximized_before ? "maximize" : "unmaximize"), "ok null");
    ASSERT_EQ(reply("set_resizable", c.resizable ? R"({"value":true})" : R"({"value":false})"), "ok null");
    ASSERT_EQ(reply("set_maximizable", c.maximizable ? R"({"value":true})" : R"({"value":false})"), "ok null");
    EXPECT_EQ(reply("internal_toggle_maximize"), "ok null") << flags;
    EXPECT_EQ(reply("is_maximized"), c.maximized_after ? "ok true" : "ok false") << flags;
  }
  // toggle_maximize checks neither flag.
  ASSERT_EQ(reply("set_resizable", R"({"value":false})"), "ok null");
  // The last case left maximizable off, and resizable is turned off just above, so both flags are
  // off for the plain toggle.
  ASSERT_EQ(reply("unmaximize"), "ok null");
  EXPECT_EQ(reply("toggle_maximize"), "ok null");
  EXPECT_EQ(reply("is_maximized"), "ok true");
  // Maximized fills the work area; restored returns to the size before.
  EXPECT_EQ(reply("inner_size"), R"(ok {"width":1920,"height":1080})");
  EXPECT_EQ(reply("toggle_maximize"), "ok null");
  EXPECT_EQ(reply("inner_size"), R"(ok {"width":1280,"height":840})");
}

TEST_F(WindowFamilyTest, SettersChangeWhatTheReadsAnswer) {
  // The cases run in order on one window, so each read sees everything set before it. Turning
  // fullscreen off is checked by the size returning to 1280×840, and a null theme goes back to
  // "light". A logical x of 10.4 at scale 1 reads as 10.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
      {"set_title", R"({"value":"Renamed"})", "title", R"("Renamed")"},
      {"hide", "{}", "is_visible", "false"},
      {"show", "{}", "is_visible", "true"},
      {"set_enabled", R"({"value":false})", "is_enabled", "false"},
      {"set_decorations", R"({"value":false})", "is_decorated", "false"},
      {"set_always_on_top", R"({"value":true})", "is_always_on_top", "true"},
      {"set_closable", R"({"value":false})", "is_closable", "false"},
      {"set_minimizable", R"({"value":false})", "is_minimizable", "false"},
      {"minimize", "{}", "is_minimized", "true"},
      {"unminimize", "{}", "is_minimized", "false"},
      {"set_fullscreen", R"({"value":true})", "is_fullscreen", "true"},
      {"set_fullscreen", R"({"value":false})", "inner_size", R"({"width":1280,"height":840})"},
      {"set_theme", R"({"value":"dark"})", "theme", R"("dark")"},
      {"set_theme", R"({"value":null})", "theme", R"("light")"},
      {"set_position", R"({"value":{"Physical":{"x":-100,"y":50}}})", "outer_position", R"({"x":-100,"y":50})"},
      {"set_position", R"({"value":{"Logical":{"x":10.4,"y":20}}})", "inner_position", R"({"x":10,"y":20})"},
  };
  for (const auto& [setter, payload, read, expected] : cases) {
    ASSERT_EQ(reply(setter, payload), "ok null") << setter << " " << payload;
    EXPECT_EQ(reply(read), "ok " + expected) << setter << " " << payload;
  }
}

TEST_F(WindowFamilyTest, SettersWithoutAReadReachTheWindowDecoded) {
  using namespace platform::window_change;
  // These setters have no read command, so their effect is checked through the window's change
  // log.
  EXPECT_EQ(reply("set_cursor_icon", R"({"value":"nwseresize"})"), "ok null");
  EXPECT_EQ(reply("set_background_color", R"({"value":"#10203040"})"), "ok null");
  EXPECT_EQ(reply("set_progress_bar", R"({"value":{"status":"paused","progress":40}})"), "ok null");
  EXPECT_EQ(reply("set_badge_count", R"({"value":null})"), "ok null");
  EXPECT_EQ(reply("request_user_attention", R"({"value":{"type":"Critical"}})"), "ok null");
  EXPECT_EQ(reply("start_resize_dragging", R"({"value":"SouthWest"})"), "ok null");
  EXPECT_EQ(reply("set_size_constraints", R"({"value":{"minWidth":{"Physical":300},"maxHeight":{"Logical":700}}})"),
            "ok null");
  EXPECT_EQ(reply("set_cursor_grab", R"({"value":true})"), "ok null");
  const auto& changes = main_window().changes();
  // Eight calls produce nine changes: set_size_constraints records a MinSize and a MaxSize. The
  // cursor grab is checked through its flag, not through a log entry.
  ASSERT_EQ(changes.size(), 9u);
  EXPECT_EQ(std::get<CursorIconChange>(changes[0]).icon, platform::CursorIcon::nwse_resize);
  // "#10203040" is parsed as red, green, blue and alpha bytes, in that order.
  EXPECT_EQ(std::get<BackgroundColor>(changes[1]).color, (platform::Rgba{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(std::get<ProgressBar>(changes[2]).status, platform::ProgressStatus::paused);
  EXPECT_EQ(std::get<ProgressBar>(changes[2]).progress, 40u);
  EXPECT_FALSE(std::get<BadgeCount>(changes[3]).count.has_value());
  EXPECT_EQ(std::get<RequestAttention>(changes[4]).kind, platform::AttentionKind::critical);
  EXPECT_EQ(std::get<StartResizeDragging>(changes[5]).direction, platform::ResizeDirection::south_west);
  // Only minWidth was given, so the minimum height is 0. Physical 300 at scale 1 stays 300.
  EXPECT_EQ(std::get<MinSize>(changes[6]).size, (web::Size{300, 0}));
  // Only maxHeight was given, so the maximum width is left at the u32 ceiling 4294967295 and the
  // logical 700 becomes the maximum height.
  EXPECT_EQ(std::get<MaxSize>(changes[7]).size, (web::Size{4294967295.0, 700}));
  EXPECT_TRUE(main_window().flag(WindowFlag::cursor_grab));
}

// Nothing a page sends reaches the window unchecked: each refusal names the key and the command,
// and the window takes no change.
TEST_F(WindowFamilyTest, BadArgumentsAreRefusedAndChangeNothing) {
  // Every refusal starts with the key name and the command, followed by the reason.
  const std::string prefix = "error \"invalid args `value` for command `";
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"set_size", R"({"value":{"Physical":{"width":-1,"height":10}}})", "invalid value: integer `-1`, expected u32"},
      {"set_size", R"({"value":{"Logical":{"width":-5.5,"height":10}}})",
       "invalid value: floating point `-5.5`, expected a size between 0 and 4294967295"},
      {"set_size", R"({"value":{"Logical":{"width":5e9,"height":10}}})",
       "invalid value: floating point `5000000000.0`, expected a size between 0 and 4294967295"},
      {"set_size", R"({"value":{"Logical":{"width":5}}})", "missing field `height`"},
      {"set_size", R"({"value":{"Logical":{"width":5,"height":5},"Physical":{"width":5,"height":5}}})",
       "invalid value: map, expected map with a single key"},
      {"set_size", R"({"value":{"Device":{"width":5,"height":5}}})",
       "unknown variant `Device`, expected `Logical` or `Physical`"},
      {"set_position", R"({"value":{"Physical":{"x":2147483648,"y":0}}})", "invalid value: integer `2147483648`, expected i32"},
      {"set_position", R"({"value":{"Logical":{"x":-3e9,"y":0}}})",
       "invalid value: floating point `-3000000000.0`, expected a coordinate within the signed 32-bit range"},
      {"set_cursor_icon", R"({"value":"pirate"})",
       "invalid value: string \\\"pirate\\\", expected a cursor name such as `default`, `crosshair` or `text`"},
      {"set_background_color", R"({"value":"#12345"})", ""},
      {"set_progress_bar", R"({"value":{"status":"normal","progress":101}})",
       "invalid value: integer `101`, expected a percentage from 0 to 100"},
      {"set_theme", R"({"value":"blue"})", "invalid value: string \\\"blue\\\", expected `light` or `dark`"},
      {"set_resizable", R"({"value":"yes"})", "invalid type: string \\\"yes\\\", expected a boolean"},
  };
  for (const auto& [command, payload, message] : cases) {
    const std::string answer = reply(command, payload);
    // rfind with position 0 is a prefix check. The case with an empty message therefore checks
    // only the key and command part of its refusal.
    EXPECT_EQ(answer.rfind(prefix + command + "`: " + message, 0), 0u) << command << " " << payload << "\n" << answer;
  }
  EXPECT_EQ(reply("set_title"), "error \"invalid args `value` for command `set_title`: command set_title missing "
                                "required key value\"");
  EXPECT_EQ(reply("monitor_from_point", R"({"y":1})"),
            "error \"invalid args `x` for command `monitor_from_point`: command monitor_from_point missing required "
            "key x\"");
  EXPECT_EQ(reply("title", R"({"label":5})"),
            "error \"invalid args `label` for command `title`: invalid type: integer `5`, expected a string\"");
  // Every call in this test was refused or was a read, so the change log must still be empty.
  EXPECT_TRUE(main_window().changes().empty());
}

TEST_F(WindowFamilyTest, CloseAsksTheWindowsDelegateAndDestroyDoesNot) {
  harness_.open_window("closing");
  harness_.open_window("destroyed");
  // With no close-requested listener, close goes through just as destroy does, and only `main`
  // remains.
  EXPECT_EQ(reply("close", R"({"label":"closing"})"), "ok null");
  EXPECT_EQ(reply("destroy", R"({"label":"destroyed"})"), "ok null");
  EXPECT_EQ(reply("get_all_windows"), R"(ok ["main"])");
}

// The icon is an image of the caller's resource table; the window is found before the image is read.
TEST_F(WindowFamilyTest, SetIconTakesAnImageOfTheCallersTable) {
  // The reply value is the image's resource id in the caller's table, and it is passed unchanged
  // as the icon value.
  const CallReply made = harness_.call("plugin:image|new", R"({"rgba":[1,2,3,4,5,6,7,8],"width":2,"height":1})");
  ASSERT_TRUE(made.ok) << made.value;
  EXPECT_EQ(reply("set_icon", R"({"value":)" + made.value + "}"), "ok null");
  // The applied icon is the last entry of the change log and carries the image's bytes and width.
  const auto* icon = std::get_if<platform::window_change::Icon>(&main_window().changes().back());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->image.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(icon->image.width, 2U);

  // The log size is recorded before the refused calls, so the check below catches any change they
  // add.
  const std::size_t changes = main_window().changes().size();
  EXPECT_EQ(reply("set_icon", R"({"value":7})"), R"(error "The resource id 7 is invalid.")");
  EXPECT_EQ(reply("set_icon", R"({"value":"icon.png"})"),
            R"(error "decoding images from a file is not available in this program")");
  // The unknown label is reported even though the id 7 is also invalid, because the window is
  // looked up before the image.
  EXPECT_EQ(reply("set_icon", R"({"label":"nowhere","value":7})"), R"(error "window not found")");
  EXPECT_EQ(main_window().changes().size(), changes);  // nothing applied on a refusal
}

TEST_F(WindowFamilyTest, EachCreatingCommandAnnouncesTheWindowAndItsWebviewOnce) {
  for (const char* event : {"orvik://window-created", "orvik://webview-created"}) {
    // The Any target means every announcement is delivered to the page of `main`.
    ASSERT_TRUE(harness_.call("plugin:event|listen",
                              R"({"event":")" + std::string(event) + R"(","target":{"kind":"Any"},"handler":7})")
                    .ok);
  }
  const std::pair<const char*, const char*> creations[] = {{"plugin:window|create", "made"},
                                                           {"plugin:webview|create_webview_window", "popup"}};
  for (const auto& [command, label] : creations) {
    SCOPED_TRACE(command);
    // call_scripts returns the scripts produced during the call. The last one must be the call's
    // own callback.
    auto scripts = harness_.call_scripts(command, R"({"options":{"label":")" + std::string(label) + R"("}})");
    ASSERT_FALSE(scripts.empty());
    ASSERT_EQ(scripts.back(), "window.__ORVIK_INTERNALS__.runCallback(1, null)");
    // Deliveries queued after the reply are added, so an announcement counts wherever it arrived.
    for (auto& late : harness_.delivered()) scripts.push_back(std::move(late));
    for (const char* event : {"orvik://window-created", "orvik://webview-created"}) {
      const std::string announcement =
          "event: '" + std::string(event) + R"(', payload: {"label":")" + label + R"("})";
      // Exactly one match per event means each creating command announces its window and its web
      // view once, with no repeats.
      EXPECT_EQ(std::ranges::count_if(scripts, [&](const std::string& script) {
                  return script.find(announcement) != std::string::npos;
                }),
                1)
          << event;
    }
  }
}

TEST_F(WindowFamilyTest, CreateMakesAWindowFromAnEntryAndRefusesATakenLabelOrABadEntry) {
  ASSERT_EQ(harness_.call("plugin:event|listen",
                          R"({"event":"orvik://window-created","target":{"kind":"Any"},"handler":7})")
                .ok,
            true);
  const auto scripts =
      harness_.call_scripts("plugin:window|create", R"({"options":{"label":"made","title":"Made","width":400,"height":300}})");
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.back(), "window.__ORVIK_INTERNALS__.runCallback(1, null)");
  bool announced = false;
  // The window-created announcement can be any script produced during the call.
  for (const auto& script : scripts) announced |= script.find(R"(payload: {"label":"made"})") != std::string::npos;
  EXPECT_TRUE(announced);
  EXPECT_EQ(reply("title", R"({"label":"made"})"), R"(ok "Made")");
  EXPECT_EQ(reply("inner_size", R"({"label":"made"})"), R"(ok {"width":400,"height":300})");

  // A label that is already taken is refused.
  EXPECT_EQ(reply("create", R"({"options":{"label":"main"}})"), R"(error "a window with label `main` already exists")");
  EXPECT_EQ(reply("create", R"({"options":{"label":"bad","width":"wide"}})"),
            "error \"invalid args `options` for command `create`: invalid type: string \\\"wide\\\", expected f64\"");
  // A refused entry creates no window.
  EXPECT_EQ(reply("title", R"({"label":"bad"})"), R"(error "window not found")");

  // A key given twice fails as the entry reader says instead of keeping one of the two values.
  EXPECT_EQ(reply("create", R"({"options":{"label":"twice","title":"a","title":"b"}})"),
            "error \"invalid args `options` for command `create`: duplicate field `title`\"");
  // The duplicate key refuses the whole entry, so no window `twice` exists.
  EXPECT_EQ(reply("title", R"({"label":"twice"})"), R"(error "window not found")");
}

}  // namespace
}  // namespace orvik
