// The app, image and resources families on the headless backend: what each command answers to
// the local page, the resource tables behind the image and menu objects, and what stays refused.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "bridge/permission_tables.hpp"
#include "headless_shell.hpp"
#include "support/bundle_marker.hpp"
#include "variant_grants.hpp"

namespace orvik {
namespace {

using test_support::CallReply;
using test_support::HeadlessShell;
using test_support::HeadlessShellOptions;
using test_support::error;
using test_support::ok;

// The app commands this program does not grant, granted here so that their effects can be seen.
constexpr std::array<std::string_view, 1> main_window{"main"};
// Each record lets its command run only in windows matching the pattern `main`, the harness's own
// window, so the fixture's page can call all four while any other window stays refused.
constexpr std::array<bridge::GrantRecord, 4> ungranted_app_commands{{
    {.command = "plugin:app|default_window_icon", .window_patterns = main_window},
    {.command = "plugin:app|exit", .window_patterns = main_window},
    {.command = "plugin:app|set_app_theme", .window_patterns = main_window},
    {.command = "plugin:app|set_dock_visibility", .window_patterns = main_window},
}};

// The icon is captured by value, so the hook owns its copy after this returns; passing
// std::nullopt gives a context with no default icon, which the icon command answers with null.
HeadlessShellOptions with_ungranted(std::optional<platform::RgbaImage> icon) {
  HeadlessShellOptions options{.data_folder = "orvik-app-image-test"};
  options.adjust_context = [icon](app::AppContext& context) {
    test_support::merge_variant_grants(context.permissions, ungranted_app_commands);
    context.default_window_icon = icon;
  };
  return options;
}

class AppImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }
  // A 2 by 1 icon needs 2 x 1 x 4 = 8 RGBA bytes, and these eight are what the icon test reads
  // back through the image commands.
  HeadlessShell harness_{with_ungranted(platform::RgbaImage{{1, 2, 3, 4, 5, 6, 7, 8}, 2, 1})};
};

TEST_F(AppImageTest, GrantedAppCommandsAnswerTheApplicationsFacts) {
  const auto bundle = running_bundle_type();
  // The bundle type depends on how the test binary runs: a quoted name when running_bundle_type
  // finds one, JSON null otherwise.
  const std::pair<const char*, CallReply> cases[] = {
      {"version", ok("\"1.0.0\"")},
      {"name", ok("\"Korvanta Rivo\"")},
      {"identifier", ok("\"tz.co.korvantarivo.desktop\"")},
      {"orvik_version", ok("\"2.12.5\"")},
      {"bundle_type", ok(bundle ? "\"" + std::string(*bundle) + "\"" : "null")},
      {"supports_multiple_windows", ok("true")},
      {"register_listener", error("Command register_listener not found")},
      {"remove_listener", error("Command remove_listener not found")},
  };
  for (const auto& [command, expected] : cases) {
    EXPECT_EQ(harness_.call(std::string("plugin:app|") + command), expected) << command;
  }
}

TEST_F(AppImageTest, UngrantedAppCommandsAreRefusedByTheProgramsOwnGrants) {
  // A second shell without the merged grants shows the program's own table; its separate data
  // folder keeps it apart from the fixture's shell.
  HeadlessShell program{{.data_folder = "orvik-app-image-test-program"}};
  ASSERT_EQ(program.setup_error(), "");
  for (const char* command : {"exit", "default_window_icon", "set_app_theme", "set_dock_visibility", "app_show",
                              "app_hide", "fetch_data_store_identifiers", "remove_data_store"}) {
    const std::string full = std::string("plugin:app|") + command;
    // A well-formed code argument is sent so that every refusal comes from the grants and not from
    // a missing argument.
    EXPECT_EQ(program.call(full, R"({"code":0})"), error("Command " + full + " not allowed by ACL"));
  }
  // No exit code means the refused exit had no effect.
  EXPECT_FALSE(program.platform().exit_code());
}

TEST_F(AppImageTest, ExitEndsTheRunningLoopWithTheCode) {
  // A string code fails argument reading, so exit never runs and no code is set.
  EXPECT_EQ(harness_.call("plugin:app|exit", R"({"code":"1"})"),
            error("invalid args `code` for command `exit`: invalid type: string \\\"1\\\", expected i32"));
  EXPECT_FALSE(harness_.platform().exit_code());
  EXPECT_EQ(harness_.call("plugin:app|exit", R"({"code":-3})"), ok("null"));
  // The exit only takes effect once the loop runs its queued work; until then exit_code stays
  // empty.
  harness_.platform().run_until_idle();
  EXPECT_EQ(harness_.platform().exit_code(), -3);
}

TEST(AppExit, WithoutAnEventLoopTheProcessEndsAtOnceWithTheCode) {
  platform::HeadlessPlatform platform;
  // With no loop running, the process ends immediately; EXPECT_EXIT runs it in a child so this
  // test binary survives.
  EXPECT_EXIT(platform.end_process(7), ::testing::ExitedWithCode(7), "");
}

TEST_F(AppImageTest, TheDefaultWindowIconBecomesAnImageOfTheCaller) {
  const CallReply rid = harness_.call("plugin:app|default_window_icon");
  ASSERT_TRUE(rid.ok) << rid;
  // The reply value is the resource id as JSON number text, spliced straight into each later
  // payload.
  EXPECT_EQ(harness_.call("plugin:image|size", R"({"rid":)" + rid.value + "}"), ok(R"({"width":2,"height":1})"));
  EXPECT_EQ(harness_.call("plugin:image|rgba", R"({"rid":)" + rid.value + "}"), ok("[1,2,3,4,5,6,7,8]"));

  // A shell built without an icon checks the null answer.
  HeadlessShell without{with_ungranted(std::nullopt)};
  ASSERT_EQ(without.setup_error(), "");
  EXPECT_EQ(without.call("plugin:app|default_window_icon"), ok("null"));
}

TEST_F(AppImageTest, TheThemeIsStoredForTheWholeApplication) {
  EXPECT_EQ(harness_.call("plugin:app|set_app_theme", R"({"theme":"dark"})"), ok("null"));
  EXPECT_EQ(harness_.platform().app_theme(), platform::Theme::dark);
  EXPECT_EQ(harness_.call("plugin:app|set_app_theme", R"({"theme":null})"), ok("null"));
  EXPECT_EQ(harness_.platform().app_theme(), std::nullopt);
  // Only named themes or null are accepted, so `blue` fails.
  EXPECT_FALSE(harness_.call("plugin:app|set_app_theme", R"({"theme":"blue"})").ok);
  EXPECT_EQ(harness_.call("plugin:app|set_dock_visibility", R"({"visible":false})"), ok("null"));
}

TEST_F(AppImageTest, ImagesAreMadeReadAndClosed) {
  const CallReply first = harness_.call("plugin:image|new", R"({"rgba":[255,0,0,255,0,255,0,128],"width":1,"height":2})");
  const CallReply second = harness_.call("plugin:image|new", R"({"rgba":[9,9,9,9],"width":1,"height":1})");
  ASSERT_TRUE(first.ok && second.ok) << first << second;
  // Each new image gets its own id in the caller's table.
  EXPECT_NE(first.value, second.value);
  EXPECT_EQ(harness_.call("plugin:image|rgba", R"({"rid":)" + first.value + "}"), ok("[255,0,0,255,0,255,0,128]"));
  EXPECT_EQ(harness_.call("plugin:image|size", R"({"rid":)" + first.value + "}"), ok(R"({"width":1,"height":2})"));

  EXPECT_EQ(harness_.call("plugin:resources|close", R"({"rid":)" + first.value + "}"), ok("null"));
  const std::string gone = "The resource id " + first.value + " is invalid.";
  // After close the id is gone for every command, and a second close fails with the same message.
  EXPECT_EQ(harness_.call("plugin:image|rgba", R"({"rid":)" + first.value + "}"), error(gone));
  EXPECT_EQ(harness_.call("plugin:resources|close", R"({"rid":)" + first.value + "}"), error(gone));
  // Ids are independent: removing one entry leaves the other image intact.
  EXPECT_EQ(harness_.call("plugin:image|size", R"({"rid":)" + second.value + "}"), ok(R"({"width":1,"height":1})"))
      << "closing one image leaves the other readable";
}

TEST_F(AppImageTest, ImageInputIsCheckedBeforeAnythingIsAllocated) {
  // The byte count must equal width x height x 4 and each element must be an integer from 0 to
  // 255, checked before an image is made.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"rgba":[1,2,3],"width":1,"height":1})", "the image has 3 RGBA bytes, but 1 x 1 pixels need 4"},
      // A small request for an enormous image is refused on its sizes alone.
      {R"({"rgba":[],"width":4294967295,"height":4294967295})",
       "the image has 0 RGBA bytes, but 4294967295 x 4294967295 pixels need more"},
      {R"({"rgba":[1,2,3,256],"width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
      {R"({"rgba":[1,2,3,1.5],"width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid type: floating point `1.5`, expected u8"},
      {R"({"rgba":"abcd","width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid type: string \\\"abcd\\\", expected a sequence"},
  };
  for (const auto& [payload, expected] : cases) {
    EXPECT_EQ(harness_.call("plugin:image|new", payload), error(expected)) << payload;
  }
  // Both decoding commands refuse whatever they are given.
  EXPECT_EQ(harness_.call("plugin:image|from_bytes", R"({"bytes":[1]})"),
            error("decoding images from bytes is not available in this program"));
  EXPECT_EQ(harness_.call("plugin:image|from_path", R"({"path":"/x.png"})"),
            error("decoding images from a file is not available in this program"));
}

TEST_F(AppImageTest, AnotherWebViewsImagesAreNotTheCallersAndGoWithTheirWindow) {
  const CallReply mine = harness_.call("plugin:image|new", R"({"rgba":[1,1,1,1],"width":1,"height":1})");
  ASSERT_TRUE(mine.ok);
  const auto [window, other] = harness_.open_window("main-2");
  // Window main-2 holds no grant: its own calls are refused; the tables are checked directly.
  auto theirs = harness_.shell().resources().webview("main-2");
  // The caller's id means nothing in main-2's table: each web view has a table of its own.
  EXPECT_FALSE(theirs->get<host::Resource>(static_cast<host::ResourceId>(std::stoul(mine.value))));
  const auto their_rid = theirs->insert(std::make_shared<host::Resource>());
  // An id living only in main-2's table reads as invalid to the caller, even though it exists.
  EXPECT_EQ(harness_.call("plugin:resources|close", R"({"rid":)" + std::to_string(their_rid) + "}"),
            error("The resource id " + std::to_string(their_rid) + " is invalid."));
  // An id in the caller's window or application table is the caller's to close.
  const auto app_rid = harness_.shell().resources().application().insert(std::make_shared<host::Resource>());
  // The application table is shared, so the caller may close ids placed there.
  EXPECT_EQ(harness_.call("plugin:resources|close", R"({"rid":)" + std::to_string(app_rid) + "}"), ok("null"));

  harness_.platform().request_close(window);
  // Closing the window is queued; running until idle lets the web view go and its table be
  // emptied.
  harness_.platform().run_until_idle();
  EXPECT_EQ(harness_.shell().resources().webview("main-2")->size(), 0u) << "dropped with the web view";
}

}  // namespace
}  // namespace orvik
