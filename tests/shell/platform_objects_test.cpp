// The platform objects as the shell sees them, on the headless backend: the window event stream
// and its close veto, several web views per window, menus and tray icons, and the UI-thread
// check every face makes.

#include <gtest/gtest.h>

#include <thread>

#include "platform/headless/headless_backend.hpp"

namespace orvik {
namespace {

using namespace platform;

// Records what a window reports, as text in arrival order.
struct RecordingWindowDelegate final : WindowDelegate {
  CloseAnswer close_requested(web::WindowId) override {
    seen.push_back("close-requested");
    return answer;
  }
  void window_event(web::WindowId, const WindowEvent& event) override { seen.push_back(name_of(event)); }

  static std::string name_of(const WindowEvent& event) {
    static const char* const names[] = {"resized",     "moved",       "destroyed",      "focused",
                                        "blurred",     "scale",       "theme",          "drag-entered",
                                        "drag-over",   "dropped",     "drag-left"};
    return names[event.index()];
  }

  CloseAnswer answer = CloseAnswer::close;
  std::vector<std::string> seen;
};

struct RecordingWebviewDelegate final : WebviewDelegate {
  void message_posted(web::WebviewId, PostedMessage message) override { messages.push_back(message.body); }
  void document_gone(web::WebviewId, web::DocumentId) override { ++documents_gone; }
  std::vector<std::string> messages;
  int documents_gone = 0;
};

class PlatformObjectsTest : public ::testing::Test {
 protected:
  HeadlessWindow& make_window() {
    WindowSpec spec;
    spec.title = "t";
    auto window = platform_.create_window(spec, window_delegate_);
    EXPECT_TRUE(window);
    return *platform_.window((*window)->id());
  }

  static WebviewOptions options(std::string label, std::optional<web::Rect> bounds = std::nullopt) {
    WebviewOptions made;
    made.label = std::move(label);
    made.bounds = bounds;
    return made;
  }

  HeadlessPlatform platform_;
  RecordingWindowDelegate window_delegate_;
  RecordingWebviewDelegate webview_delegate_;
};

TEST_F(PlatformObjectsTest, EveryWindowEventReachesTheDelegateInOrderAndSizeAndScaleFollowThem) {
  auto& window = make_window();
  const web::WindowId id = window.id();
  const std::vector<WindowEvent> events = {
      window_event::Resized{{1024, 700}},
      window_event::Moved{{10, 20}},
      window_event::Focused{},
      window_event::Blurred{},
      window_event::ScaleFactorChanged{2.0, {512, 350}},
      window_event::ThemeChanged{Theme::dark},
      window_event::FileDragEntered{{"/tmp/a.txt"}, {1, 2}},
      window_event::FileDragOver{{3, 4}},
      window_event::FileDropped{{"/tmp/a.txt"}, {3, 4}},
      window_event::FileDragLeft{},
  };
  for (const auto& event : events) platform_.raise_window_event(id, event);
  platform_.run_until_idle();
  EXPECT_EQ(window_delegate_.seen, (std::vector<std::string>{"resized", "moved", "focused", "blurred", "scale", "theme",
                                                            "drag-entered", "drag-over", "dropped", "drag-left"}));
  EXPECT_EQ(window.inner_size(), (web::Size{512, 350}));
  EXPECT_EQ(window.scale_factor(), 2.0);
}

TEST_F(PlatformObjectsTest, AVetoedCloseKeepsTheWindowAndAnAllowedOneDestroysItWithItsWebViews) {
  auto& window = make_window();
  const web::WindowId id = window.id();
  auto first = platform_.create_webview(id, options("a"), webview_delegate_);
  ASSERT_TRUE(first);
  const web::WebviewId webview = (*first)->id();

  window_delegate_.answer = CloseAnswer::keep_open;
  platform_.request_close(id);
  platform_.run_until_idle();
  ASSERT_NE(platform_.window(id), nullptr);
  EXPECT_EQ(window_delegate_.seen, std::vector<std::string>{"close-requested"});

  window_delegate_.answer = CloseAnswer::close;
  platform_.request_close(id);
  platform_.run_until_idle();
  EXPECT_EQ(window_delegate_.seen, (std::vector<std::string>{"close-requested", "close-requested", "destroyed"}));
  EXPECT_EQ(platform_.window(id), nullptr);
  EXPECT_EQ(platform_.webview(webview), nullptr);
  EXPECT_TRUE(platform_.window_ids().empty());
  // Nothing reaches a closed window any more.
  platform_.request_close(id);
  platform_.raise_window_event(id, window_event::Focused{});
  platform_.run_until_idle();
  EXPECT_EQ(window_delegate_.seen.size(), 3u);
}

TEST_F(PlatformObjectsTest, AWindowHoldsSeveralWebViewsEachWithItsOwnBoundsAndDocuments) {
  auto& window = make_window();
  const web::Rect side{{800, 0}, {224, 700}};
  auto filling = platform_.create_webview(window.id(), options("page"), webview_delegate_);
  auto bounded = platform_.create_webview(window.id(), options("side", side), webview_delegate_);
  ASSERT_TRUE(filling && bounded);
  EXPECT_EQ(window.webviews(), (std::vector<web::WebviewId>{(*filling)->id(), (*bounded)->id()}));
  EXPECT_EQ((*filling)->bounds(), std::nullopt);
  EXPECT_EQ((*bounded)->bounds(), side);
  (*filling)->set_bounds(web::Rect{{0, 0}, {800, 700}});
  EXPECT_EQ((*filling)->bounds(), (web::Rect{{0, 0}, {800, 700}}));

  // Each web view has its own documents: a delivery reaches only the one it names.
  const auto side_document = (*bounded)->main_document();
  ASSERT_TRUE(side_document);
  (*bounded)->deliver(side_document->id, web::ScriptDelivery{"side()"});
  (*filling)->deliver(side_document->id, web::ScriptDelivery{"wrong()"});
  EXPECT_EQ(platform_.webview((*bounded)->id())->evaluated_scripts, std::vector<std::string>{"side()"});
  EXPECT_TRUE(platform_.webview((*filling)->id())->evaluated_scripts.empty());
  EXPECT_EQ(platform_.webview((*filling)->id())->dropped_deliveries, 1u);

  EXPECT_FALSE(platform_.create_webview(web::WindowId{999}, options("none"), webview_delegate_));
}

struct RecordingMenuDelegate final : MenuDelegate, TrayDelegate {
  void item_activated(MenuId, const std::string& item) override { activated.push_back(item); }
  void tray_clicked(TrayId) override { ++clicks; }
  std::vector<std::string> activated;
  int clicks = 0;
};

TEST_F(PlatformObjectsTest, MenusReportActivationOfEnabledItemsAndTrayIconsShowTheirMenu) {
  RecordingMenuDelegate delegate;
  auto made = platform_.create_menu(MenuSpec{{{"open", "Open"}, {"quit", "Quit", false}}}, delegate);
  ASSERT_TRUE(made);
  auto& menu = static_cast<HeadlessMenu&>(**made);
  EXPECT_FALSE(menu.append({"open", "Open again"})) << "item ids are unique";
  EXPECT_FALSE(menu.set_enabled("missing", true));

  menu.activate("open");
  menu.activate("quit");  // disabled: the user cannot pick it
  menu.activate("missing");
  ASSERT_TRUE(menu.set_enabled("quit", true));
  menu.activate("quit");
  EXPECT_EQ(delegate.activated, (std::vector<std::string>{"open", "quit"}));

  EXPECT_FALSE(platform_.create_menu(MenuSpec{{{"a", "A"}, {"a", "B"}}}, delegate)) << "duplicate ids in a spec";

  TraySpec tray_spec;
  tray_spec.tooltip = "Rivo";
  auto tray = platform_.create_tray(tray_spec, delegate);
  ASSERT_TRUE(tray);
  auto& icon = static_cast<HeadlessTray&>(**tray);
  icon.secondary_click();  // no menu yet: nothing shows
  icon.set_menu(&menu);
  icon.secondary_click();
  icon.click();
  icon.set_tooltip("Rivo (2)");
  EXPECT_EQ(menu.popups(), 1u);
  EXPECT_EQ(delegate.clicks, 1);
  EXPECT_EQ(icon.tooltip(), "Rivo (2)");
}

TEST_F(PlatformObjectsTest, ScreensComeFromTheSettingsOrAreOneFullHdPrimary) {
  ASSERT_EQ(platform_.monitors().size(), 1u);
  EXPECT_TRUE(platform_.monitors().front().primary);
  HeadlessPlatform::Settings settings;
  settings.monitors = {Monitor{"left", {{0, 0}, {1280, 1024}}, {{0, 0}, {1280, 1000}}, 1.0, true},
                       Monitor{"right", {{1280, 0}, {2560, 1440}}, {{1280, 0}, {2560, 1440}}, 2.0, false}};
  HeadlessPlatform two(settings);
  EXPECT_EQ(two.monitors(), settings.monitors);
}

TEST(UiThreadCheckDeathTest, AFaceCalledOffTheUiThreadEndsTheProgram) {
#if !defined(ORVIK_THREAD_CHECKS) && defined(NDEBUG)
  GTEST_SKIP() << "the UI-thread check is compiled out of this build";
#else
  HeadlessPlatform platform;
  EXPECT_DEATH(std::thread([&] { (void)platform.monitors(); }).join(), "off the UI thread");
#endif
}

}  // namespace
}  // namespace orvik
