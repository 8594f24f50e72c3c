// The web view family on the headless backend: listing, placement, addressing, changes, and
// moving web views between windows.

#include <gtest/gtest.h>

#include <string>

#include "config/program_config.hpp"
#include "headless_shell.hpp"
#include "window_grants.hpp"

namespace orvik {
namespace {

using test_support::CallReply;
using test_support::HeadlessShell;

// Each test gets a fresh shell whose local pages may call every window and web view command from
// any window, with window `main` already open. Members are built in declaration order, so
// `platform_` can bind to the harness's platform. They are destroyed in reverse, so `delegate_`
// outlives the platform and the web views that refer to it.
class WebviewFamilyTest : public ::testing::Test {
 protected:
  // When building the shell or window `main` failed, the ASSERT ends the test before any call
  // reaches a missing shell or web view.
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }

  // Posts the command under the web view family's name from `main`'s web view at the local page.
  // It folds the outcome and the JSON value into one string, so a single comparison checks both.
  std::string reply(const std::string& command, const std::string& payload = "{}") {
    const CallReply answer = harness_.call("plugin:webview|" + command, payload);
    return (answer.ok ? "ok " : "error ") + answer.value;
  }

  // A second web view labelled `label` in the window `window` (which then holds web views of
  // another label than its own), at `bounds`.
  web::WebviewId add_webview(web::WindowId window, const std::string& label, web::Rect bounds) {
    // The platform creates the view first; the shell's host then records its label and window,
    // which are what the host's lookups and the reparent checks below read back.
    platform::WebviewOptions options;
    options.label = label;
    options.start_url = test_support::local_page;
    options.bounds = bounds;
    auto created = platform_.create_webview(window, std::move(options), delegate_);
    EXPECT_TRUE(created);
    EXPECT_TRUE(harness_.shell().host().add_webview((*created)->id(), label, window));
    return (*created)->id();
  }

  // Ignores messages and document-gone notices from web views added by `add_webview`, so those
  // pages never report back through this delegate.
  struct SilentDelegate final : platform::WebviewDelegate {
    void message_posted(web::WebviewId, platform::PostedMessage) override {}
    void document_gone(web::WebviewId, web::DocumentId) override {}
  } delegate_;
  // A data folder of its own under the temporary folder keeps this suite's user data apart from
  // other test binaries.
  HeadlessShell harness_{test_support::window_families_granted("orvik-webview-family-test")};
  platform::HeadlessPlatform& platform_ = harness_.platform();
};

// The only web view of `main` fills the window: an empty payload, an empty label and the label
// `main` all address it and report the same bounds.
TEST_F(WebviewFamilyTest, TheFillingWebviewSitsAtTheOriginWithTheWindowsInnerSize) {
  EXPECT_EQ(reply("get_all_webviews"), R"(ok [{"windowLabel":"main","label":"main"}])");
  for (const std::string payload : {"{}", R"({"label":""})", R"({"label":"main"})"}) {
    EXPECT_EQ(reply("webview_position", payload), R"(ok {"x":0,"y":0})") << payload;
    EXPECT_EQ(reply("webview_size", payload), R"(ok {"width":1280,"height":840})") << payload;
  }
  // An unknown label and a command outside the family are refused with different messages;
  // `internal_toggle_devtools` is not reachable from pages.
  EXPECT_EQ(reply("webview_size", R"({"label":"other"})"), R"(error "webview not found")");
  EXPECT_EQ(reply("internal_toggle_devtools"), R"(error "Command internal_toggle_devtools not found")");

  // At another scale the filling web view is still the client area the window reports.
  platform_.window_by_label("main")->raise(platform::window_event::ScaleFactorChanged{2, {2560, 1680}});
  EXPECT_EQ(reply("webview_size"), R"(ok {"width":2560,"height":1680})");
}

TEST_F(WebviewFamilyTest, BoundsChangeAndFollowTheWindowWhenAutoResizing) {
  // A logical position comes back unchanged as 100,40, so logical and physical units agree at the
  // window's starting scale.
  EXPECT_EQ(reply("set_webview_position", R"({"value":{"Logical":{"x":100,"y":40}}})"), "ok null");
  EXPECT_EQ(reply("set_webview_size", R"({"value":{"Physical":{"width":640,"height":420}}})"), "ok null");
  EXPECT_EQ(reply("webview_position"), R"(ok {"x":100,"y":40})");
  EXPECT_EQ(reply("webview_size"), R"(ok {"width":640,"height":420})");

  // Without auto-resize the bounds stay; with it they keep their fractions of the window.
  auto& window = *platform_.window_by_label("main");
  // Without auto-resize, growing the window to 1920x1260 leaves the explicit 640x420 bounds alone.
  window.raise(platform::window_event::Resized{{1920, 1260}});
  EXPECT_EQ(reply("webview_size"), R"(ok {"width":640,"height":420})");
  EXPECT_EQ(reply("set_webview_auto_resize", R"({"value":true})"), "ok null");
  // With auto-resize on, shrinking from 1920x1260 to 960x630 halves both axes. The position
  // becomes 100/2,40/2 = 50,20 and the size 640/2,420/2 = 320,210.
  window.raise(platform::window_event::Resized{{960, 630}});
  EXPECT_EQ(reply("webview_position"), R"(ok {"x":50,"y":20})");
  EXPECT_EQ(reply("webview_size"), R"(ok {"width":320,"height":210})");
}

TEST_F(WebviewFamilyTest, ChangesReachTheWebviewAndBadValuesAreRefused) {
  EXPECT_EQ(reply("set_webview_zoom", R"({"value":1.5})"), "ok null");
  EXPECT_EQ(reply("set_webview_background_color", R"({"value":[1,2,3]})"), "ok null");
  EXPECT_EQ(reply("webview_hide"), "ok null");
  EXPECT_EQ(reply("print"), "ok null");
  EXPECT_EQ(reply("clear_all_browsing_data"), "ok null");
  EXPECT_EQ(reply("set_webview_focus"), "ok null");
  // Each effect is read back from the headless platform's record of the web view rather than from
  // a reply.
  const auto& view = *platform_.webview(harness_.webview());
  EXPECT_EQ(view.zoom, 1.5);
  // The three given components get an opaque alpha of 255.
  EXPECT_EQ(view.background_color, (platform::Rgba{1, 2, 3, 255}));
  EXPECT_FALSE(view.visible);
  EXPECT_EQ(view.print_dialogs, 1u);
  EXPECT_EQ(view.data_clearings, 1u);
  EXPECT_TRUE(view.focused);

  // A zoom of 0 falls outside the range above 0 and at most 10. The refusal leaves the earlier 1.5
  // in place, as checked below.
  EXPECT_EQ(reply("set_webview_zoom", R"({"value":0})"),
            "error \"invalid args `value` for command `set_webview_zoom`: invalid value: integer `0`, expected a zoom "
            "factor above 0 and at most 10\"");
  // A negative height fails to parse as an unsigned 32-bit value before any size is applied.
  EXPECT_EQ(reply("set_webview_size", R"({"value":{"Physical":{"width":1,"height":-2}}})"),
            "error \"invalid args `value` for command `set_webview_size`: invalid value: integer `-2`, expected u32\"");
  EXPECT_EQ(view.zoom, 1.5);
}

TEST_F(WebviewFamilyTest, CreatingRefusesTakenLabelsAndTheMultiWebviewForm) {
  // Only the start of the message is checked: `rfind` at position 0 succeeds only for a prefix.
  EXPECT_EQ(reply("create_webview", R"({"windowLabel":"main","options":{}})").rfind(
                "error \"creating a web view inside an existing window needs the shell's unstable build option", 0),
            0u);
  EXPECT_EQ(reply("create_webview_window", R"({"options":{"label":"main"}})"),
            R"(error "a window with label `main` already exists")");
  // A web view label held in another window counts as taken too, not only window labels.
  const auto [holder, first] = harness_.open_window("holder");
  add_webview(holder, "inner", {{0, 0}, {10, 10}});
  EXPECT_EQ(reply("create_webview_window", R"({"options":{"label":"inner"}})"),
            R"(error "a webview with label `inner` already exists")");
  EXPECT_EQ(reply("create_webview_window", R"({"options":{"label":"popup","width":300,"height":200}})"), "ok null");
  // The new window's inner size is the requested 300x200.
  EXPECT_EQ(harness_.call("plugin:window|inner_size", R"({"label":"popup"})").value, R"({"width":300,"height":200})");
}

TEST_F(WebviewFamilyTest, ReparentMovesOnlyBetweenWindowsThatAreNotWebviewWindows) {
  const auto [left, left_main] = harness_.open_window("left");
  const auto [right, right_main] = harness_.open_window("right");
  // `left` now holds a web view whose label differs from its own, but `right` does not yet.
  const auto moving = add_webview(left, "moving", {{5, 6}, {70, 80}});
  // `right` still holds only its own label: a web-view window.
  EXPECT_EQ(reply("reparent", R"({"label":"moving","window":"right"})"),
            R"(error "cannot reparent when using a WebviewWindow")");
  // `main` holds only its own web view, so it cannot be moved either.
  EXPECT_EQ(reply("reparent", R"({"label":"main","window":"left"})"),
            R"(error "cannot reparent when using a WebviewWindow")");
  // No such window: nothing happens.
  EXPECT_EQ(reply("reparent", R"({"label":"moving","window":"nowhere"})"), "ok null");
  // Neither the refusals nor the unknown target window moved the web view.
  EXPECT_EQ(harness_.shell().host().webview(moving)->window, left);

  // Once `right` also holds a web view of another label, the move is allowed.
  add_webview(right, "resident", {{0, 0}, {10, 10}});
  EXPECT_EQ(reply("reparent", R"({"label":"moving","window":"right"})"), "ok null");
  EXPECT_EQ(harness_.shell().host().webview(moving)->window_label, "right");
  // The move reaches the platform too, and the web view keeps its position of 5,6 relative to its
  // new window.
  EXPECT_EQ(platform_.webview(moving)->window(), right);
  EXPECT_EQ(reply("webview_position", R"({"label":"moving"})"), R"(ok {"x":5,"y":6})");
  EXPECT_EQ(reply("reparent", R"({"label":"ghost","window":"right"})"), R"(error "webview not found")");

  // Closing removes the web view from both the shell's lookups and the platform.
  EXPECT_EQ(reply("webview_close", R"({"label":"moving"})"), "ok null");
  EXPECT_EQ(reply("webview_size", R"({"label":"moving"})"), R"(error "webview not found")");
  EXPECT_EQ(platform_.webview(moving), nullptr);
  (void)left_main;
  (void)right_main;
}

// A web view closed through the family leaves its window open and listed; the window leaves the
// lists when it closes in turn, whether the shell made it or a page opened it (a page's window is
// announced gone through the web view it was opened with, which the registry no longer holds).
TEST_F(WebviewFamilyTest, AWindowWhoseWebviewWasClosedLeavesTheListsWhenItCloses) {
  const auto [other, other_view] = harness_.open_window("other");
  const std::string live = config::live_url;
  // A page in `main` opens a window of its own, which the shell lists under the generated label
  // `popup-1`.
  const auto popup = platform_.open_window_from_page(harness_.webview(), live, live + "&signin=1");
  ASSERT_TRUE(popup);
  const web::WindowId popup_window = platform_.webview(*popup)->window();
  const auto windows = [&] { return harness_.call("plugin:window|get_all_windows").value; };
  ASSERT_EQ(windows(), R"(["main","other","popup-1"])");

  // Closing each web view through the family leaves only `main`'s web view listed but keeps both
  // windows open.
  for (const std::string label : {"other", "popup-1"}) {
    EXPECT_EQ(reply("webview_close", R"({"label":")" + label + R"("})"), "ok null") << label;
  }
  EXPECT_EQ(reply("get_all_webviews"), R"(ok [{"windowLabel":"main","label":"main"}])");
  EXPECT_EQ(windows(), R"(["main","other","popup-1"])") << "their windows are still open";

  // Destroying the windows directly is what drops them from the window list.
  platform_.window(other)->destroy();
  platform_.window(popup_window)->destroy();
  EXPECT_EQ(windows(), R"(["main"])");
  // No exit code is set because `main` is still open.
  EXPECT_FALSE(platform_.exit_code()) << "the main window is still open";
  (void)other_view;
}

}  // namespace
}  // namespace orvik
