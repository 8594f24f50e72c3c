// Window events as page script hears them on the headless backend: the payload of every report,
// who hears it, the close veto and the exit with the last window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_shell.hpp"

namespace orvik {
namespace {

using platform::WindowEvent;
namespace we = platform::window_event;
using test_support::HeadlessShell;

std::string delivery(const std::string& event, const std::string& payload, const std::string& ids) {
  return "deliver({ event: '" + event + "', payload: " + payload + " }, " + ids + ")";
}

class WindowEventsTest : public ::testing::Test {
 protected:
  // Every test needs a working harness with its main window and page, so a setup error stops the
  // test before any call is made.
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }

  // Subscribes the page of `webview` and returns the identifier.
  std::string listen(const std::string& event, const std::string& target,
                     std::optional<web::WebviewId> webview = std::nullopt) {
    // The reply value is the new listener id as text. Callers use it both to build the expected id
    // list of a delivery and to unlisten. A failed listen is only an EXPECT, so the returned text
    // is then the error value.
    const auto reply = harness_.call("plugin:event|listen",
                                     R"({"event":")" + event + R"(","target":)" + target + R"(,"handler":9})",
                                     test_support::local_page, webview);
    EXPECT_TRUE(reply.ok) << reply.value;
    return reply.value;
  }

  // The delivery scripts of the main page after the window system reports `event`.
  std::vector<std::string> deliveries_after(const WindowEvent& event, web::WindowId window) {
    // Draining the queue first means the returned list holds only the scripts caused by this
    // event; otherwise earlier deliveries would be counted too.
    harness_.delivered();
    platform_.raise_window_event(window, event);
    std::vector<std::string> found;
    // Only scripts containing "deliver(" are kept, so any other script the harness queued does not
    // affect the counts.
    for (auto& script : harness_.delivered()) {
      if (script.find("deliver(") != std::string::npos) found.push_back(std::move(script));
    }
    return found;
  }

  // Dereferences the lookup unchecked, so a window labelled `main` must exist when this is called.
  web::WindowId main_window() { return platform_.window_by_label("main")->id(); }

  // platform_ is declared after harness_ because members are initialised in declaration order. The
  // reference must bind to a harness that is already constructed.
  HeadlessShell harness_{{.data_folder = "orvik-window-events-test"}};
  platform::HeadlessPlatform& platform_ = harness_.platform();
};

TEST_F(WindowEventsTest, EveryReportReachesTheWindowTargetWithItsPayload) {
  struct Case {
    WindowEvent event;
    const char* name;
    std::string payload;
  };
  // Files as this host's window system names them: Windows hands over UTF-16 paths, and pages get
  // them as UTF-8.
#ifdef _WIN32
  const std::vector<std::filesystem::path> files{L"C:\\Users\\amina\\ripoti ✓.txt", L"D:\\c"};
  const std::string files_json = R"(["C:\\Users\\amina\\ripoti ✓.txt","D:\\c"])";
#else
  const std::vector<std::filesystem::path> files{"/home/u/a b ✓.txt", "/tmp/c"};
  const std::string files_json = R"(["/home/u/a b ✓.txt","/tmp/c"])";
#endif
  // Size fields are rounded and clamped to 0..4294967295: 1280.4 gives 1280, 839.6 gives 840, -3
  // gives 0 and 5e12 gives 4294967295. Move coordinates stay signed. Floating values such as the
  // scale factor and drag positions are written in exponent form, so 1.5 becomes 1.5E0 and 10.5
  // becomes 1.05E1.
  const std::vector<Case> cases = {
      // Physical pixels as the page's integer types: rounded, clamped at zero and at 32 bits.
      {we::Resized{{1280.4, 839.6}}, "orvik://resize", R"({"width":1280,"height":840})"},
      {we::Resized{{-3, 5e12}}, "orvik://resize", R"({"width":0,"height":4294967295})"},
      {we::Moved{{-8, 31}}, "orvik://move", R"({"x":-8,"y":31})"},
      {we::Focused{}, "orvik://focus", "null"},
      {we::Blurred{}, "orvik://blur", "null"},
      {we::ScaleFactorChanged{1.5, {1920, 1260}}, "orvik://scale-change",
       R"({"scaleFactor":1.5E0,"size":{"width":1920,"height":1260}})"},
      {we::ThemeChanged{platform::Theme::dark}, "orvik://theme-changed", R"("dark")"},
      {we::ThemeChanged{platform::Theme::light}, "orvik://theme-changed", R"("light")"},
      {we::FileDragEntered{files, {10.5, 20}}, "orvik://drag-enter",
       R"({"paths":)" + files_json + R"(,"position":{"x":1.05E1,"y":2E1}})"},
      // Drag-over carries the position only: no `paths` key at all.
      {we::FileDragOver{{3, 4}}, "orvik://drag-over", R"({"position":{"x":3E0,"y":4E0}})"},
      {we::FileDropped{{}, {0, 0}}, "orvik://drag-drop", R"({"paths":[],"position":{"x":0E0,"y":0E0}})"},
      {we::FileDragLeft{}, "orvik://drag-leave", "null"},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    // Clears what the previous case left queued before subscribing.
    harness_.delivered();
    const auto id = listen(test_case.name, R"({"kind":"Window","label":"main"})");
    const auto found = deliveries_after(test_case.event, main_window());
    // Exactly one script is expected, because the single matching listener is delivered in one
    // script whose id list holds only that listener.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find(delivery(test_case.name, test_case.payload, "[" + id + "]")), std::string::npos)
        << found[0];
    // Unsubscribing keeps listeners from piling up. Without it, the second resize case and the
    // second theme-changed case would each be heard by two listeners, and the id list would no
    // longer be "[" + id + "]".
    ASSERT_TRUE(harness_.call("plugin:event|unlisten", R"({"event":")" + std::string(test_case.name) +
                                                           R"(","eventId":)" + id + "}")
                    .ok);
  }
}

TEST_F(WindowEventsTest, WindowEventsReachWindowAndWebviewWindowButFileDragsReachEveryTargetOfTheLabel) {
  // Listener ids are handed out in order from 0, so resize gets ids 0–5 and drag-drop gets ids
  // 6–11, in the order of the six targets below. The ASSERT checks the first id of each group.
  for (const char* event : {"orvik://resize", "orvik://drag-drop"}) {
    ASSERT_EQ(listen(event, R"({"kind":"Window","label":"main"})"), event == std::string("orvik://resize") ? "0" : "6");
    listen(event, R"({"kind":"WebviewWindow","label":"main"})");
    listen(event, R"({"kind":"Webview","label":"main"})");
    listen(event, R"({"kind":"AnyLabel","label":"main"})");
    listen(event, R"({"kind":"Window","label":"other"})");
    listen(event, R"({"kind":"App"})");
  }
  // Resize reaches Window main (0), WebviewWindow main (1) and AnyLabel main (3). It skips Webview
  // main (2), Window other (4) and App (5).
  const auto resize = deliveries_after(we::Resized{{10, 10}}, main_window());
  ASSERT_EQ(resize.size(), 1u);
  EXPECT_NE(resize[0].find("}, [0,1,3])"), std::string::npos) << resize[0];

  // Window `main` has only web view `main`: a drop goes to every target naming the label.
  const auto drop = deliveries_after(we::FileDropped{{"/tmp/x"}, {1, 2}}, main_window());
  ASSERT_EQ(drop.size(), 1u);
  // The drop reaches ids 6–9, which are Window, WebviewWindow, Webview and AnyLabel for `main`. It
  // skips Window other (10) and App (11).
  EXPECT_NE(drop[0].find("}, [6,7,8,9])"), std::string::npos) << drop[0];
}

TEST_F(WindowEventsTest, CreationEventsReachEveryListenerWhateverItsTarget) {
  // The first listener names a label that no window has and the second targets App. Both still
  // hear the event, which shows creation events ignore the target.
  const auto window_id = listen("orvik://window-created", R"({"kind":"Window","label":"elsewhere"})");
  const auto webview_id = listen("orvik://webview-created", R"({"kind":"App"})");
  harness_.delivered();
  harness_.open_window("second");
  std::string all;
  // Joins every queued script into one string so that each announcement can be found regardless of
  // which script carries it.
  for (const auto& script : harness_.delivered()) all += script + "\n";
  EXPECT_NE(all.find(delivery("orvik://window-created", R"({"label":"second"})", "[" + window_id + "]")),
            std::string::npos)
      << all;
  EXPECT_NE(all.find(delivery("orvik://webview-created", R"({"label":"second"})", "[" + webview_id + "]")),
            std::string::npos)
      << all;
  // The window announcement must come before the web view announcement in the delivered order.
  EXPECT_LT(all.find("orvik://window-created"), all.find("orvik://webview-created"));
}

// Files dragged over the web view of a window whose entry takes drops reach its page in the
// order of the drag; without the setting the engine keeps them and the page hears nothing.
TEST(FileDropTest, DraggedFilesReachThePageOnlyWhenTheWindowTakesDrops) {
  // Each setting gets a fresh harness, because the drop setting is applied to the configuration
  // before the shell is set up.
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "drops on" : "drops off");
    // adjust_context edits the first configured window entry before setup, and front() requires at
    // least one entry.
    HeadlessShell harness({.data_folder = "orvik-file-drop-test", .adjust_context = [enabled](app::AppContext& context) {
                             context.config.windows.front().drag_drop_enabled = enabled;
                           }});
    ASSERT_EQ(harness.setup_error(), "");
    auto& platform = harness.platform();
    for (const char* event : {"orvik://drag-enter", "orvik://drag-over", "orvik://drag-drop", "orvik://drag-leave"}) {
      const auto reply = harness.call("plugin:event|listen", R"({"event":")" + std::string(event) +
                                                             R"(","target":{"kind":"AnyLabel","label":"main"},"handler":1})");
      ASSERT_TRUE(reply.ok) << reply.value;
    }
    // Drops the scripts queued by setup and by the four listen calls.
    harness.delivered();

    const std::vector<std::filesystem::path> files{"/tmp/a b.txt", "/tmp/c"};
    // The five events are enter, over, drop, a second enter and leave. The second enter is counted
    // but its payload is not checked.
    const std::vector<WindowEvent> drag = {we::FileDragEntered{files, {10, 20}}, we::FileDragOver{{11, 21}},
                                           we::FileDropped{files, {12, 22}}, we::FileDragEntered{files, {1, 1}},
                                           we::FileDragLeft{}};
    // Events go through the web view with drag_files, not raise_window_event, so the drop setting
    // decides whether the engine or the page gets them.
    for (const auto& event : drag) platform.drag_files(harness.webview(), event);
    std::vector<std::string> heard;
    for (auto& script : harness.delivered()) {
      if (script.find("deliver(") != std::string::npos) heard.push_back(std::move(script));
    }
    // With drops off, the engine receives all five events and none reach the page.
    if (!enabled) {
      EXPECT_TRUE(heard.empty());
      EXPECT_EQ(platform.webview(harness.webview())->engine_drags, drag.size());
      continue;
    }
    // With drops on, nothing goes to the engine and each event becomes exactly one delivery, in
    // drag order.
    EXPECT_EQ(platform.webview(harness.webview())->engine_drags, 0u);
    ASSERT_EQ(heard.size(), drag.size());
    const auto paths = std::string(R"("paths":["/tmp/a b.txt","/tmp/c"])");
    // Position 10,20 is written as 1E1,2E1, and paths keep their space unescaped.
    EXPECT_NE(heard[0].find("orvik://drag-enter', payload: {" + paths + R"(,"position":{"x":1E1,"y":2E1}})"),
              std::string::npos)
        << heard[0];
    EXPECT_NE(heard[1].find(R"(orvik://drag-over', payload: {"position":{"x":1.1E1,"y":2.1E1}})"), std::string::npos)
        << heard[1];
    EXPECT_NE(heard[2].find("orvik://drag-drop', payload: {" + paths), std::string::npos) << heard[2];
    EXPECT_NE(heard[4].find("orvik://drag-leave', payload: null"), std::string::npos) << heard[4];
  }
}

TEST(WindowCloseTest, OnlyAWindowOrWebviewWindowListenerNamingTheWindowVetoesTheClose) {
  struct Case {
    const char* target;
    bool vetoes;
  };
  // Only a listener whose target is Window or WebviewWindow with label `main` makes a close
  // request wait for the page. Any, AnyLabel, Webview, App and another label do not.
  const Case cases[] = {
      {R"({"kind":"Window","label":"main"})", true},
      {R"({"kind":"WebviewWindow","label":"main"})", true},
      {R"({"kind":"Any"})", false},
      {R"({"kind":"AnyLabel","label":"main"})", false},
      {R"({"kind":"Webview","label":"main"})", false},
      {R"({"kind":"App"})", false},
      {R"({"kind":"Window","label":"other"})", false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.target);
    // A fresh harness per case matters because a close that goes through destroys the window and
    // sets the exit code, which would carry over into the next case.
    HeadlessShell harness({.data_folder = "orvik-window-close-test"});
    ASSERT_EQ(harness.setup_error(), "");
    auto& platform = harness.platform();
    const auto window = platform.window_by_label("main")->id();
    const auto listened = harness.call(
        "plugin:event|listen", R"({"event":"orvik://close-requested","target":)" + std::string(test_case.target) +
                                   R"(,"handler":4})");
    ASSERT_TRUE(listened.ok) << listened.value;
    harness.delivered();

    // run_until_idle lets the queued close work finish before the window and exit code are
    // checked.
    platform.request_close(window);
    platform.run_until_idle();
    // Without a veto, closing the only window ends the process with exit code 0.
    if (!test_case.vetoes) {
      EXPECT_EQ(platform.window(window), nullptr);
      EXPECT_EQ(platform.exit_code(), 0);
      continue;
    }
    // Vetoed: the page heard the request and the window lives until the page ends it.
    EXPECT_NE(platform.window(window), nullptr);
    EXPECT_FALSE(platform.exit_code().has_value());
    bool heard = false;
    // The close-requested delivery may be any of the queued scripts, so each one is searched.
    for (const auto& script : harness.delivered()) {
      heard |= script.find(delivery("orvik://close-requested", "null", "[" + listened.value + "]")) !=
               std::string::npos;
    }
    EXPECT_TRUE(heard);
    // Destroying the vetoed window directly needs no further run: the exit code is 0 at once and
    // no windows remain.
    platform.window(window)->destroy();
    EXPECT_EQ(platform.exit_code(), 0);
    EXPECT_TRUE(platform.window_ids().empty());
  }
}

TEST(WindowCloseTest, ClosingOneOfTwoWindowsTellsTheOtherPagesAndKeepsTheProcess) {
  HeadlessShell harness({.data_folder = "orvik-window-close-test"});
  ASSERT_EQ(harness.setup_error(), "");
  auto& platform = harness.platform();
  // The second window is given the local page, and its id is the one closed below.
  const auto [second, second_view] = harness.open_window("second", std::string(test_support::local_page));
  // Page `main` hears of every window's end.
  const auto heard_id = harness.call("plugin:event|listen",
                                     R"({"event":"orvik://destroyed","target":{"kind":"Any"},"handler":3})");
  ASSERT_TRUE(heard_id.ok) << heard_id.value;
  harness.delivered();

  // No run_until_idle is needed here: with no close-requested listener, the destroyed delivery,
  // the window's removal and the web view's removal from the host are all observable right after
  // the call.
  platform.request_close(second);
  std::string all;
  for (const auto& script : harness.delivered()) all += script;
  EXPECT_NE(all.find(delivery("orvik://destroyed", "null", "[" + heard_id.value + "]")), std::string::npos) << all;
  EXPECT_EQ(platform.window(second), nullptr);
  // One window still remains, so no exit code is set.
  EXPECT_FALSE(platform.exit_code().has_value());
  EXPECT_FALSE(harness.shell().host().webview_by_label("second").has_value());

  // Closing the last window ends the process with exit code 0.
  platform.request_close(platform.window_by_label("main")->id());
  platform.run_until_idle();
  EXPECT_EQ(platform.exit_code(), 0);
}

TEST(WindowCloseTest, AWindowWhosePageNeverLoadedClosesAndTheProcessExitsWithZero) {
  HeadlessShell harness({.data_folder = "orvik-window-close-test"});
  ASSERT_EQ(harness.setup_error(), "");
  auto& platform = harness.platform();
  // No document ever made a call or showed itself: nothing can veto.
  platform.request_close(platform.window_by_label("main")->id());
  // Runs the queued close work so that the window list is empty and the exit code has been set.
  platform.run_until_idle();
  EXPECT_TRUE(platform.window_ids().empty());
  EXPECT_EQ(platform.exit_code(), 0);
}

}  // namespace
}  // namespace orvik
