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
  // Records the request before answering, so a test sees it even when `answer` keeps the window
  // open.
  CloseAnswer close_requested(web::WindowId) override {
    seen.push_back("close-requested");
    return answer;
  }
  void window_event(web::WindowId, const WindowEvent& event) override { seen.push_back(name_of(event)); }

  // Names an event by its variant alternative index, so this table's order must match
  // WindowEvent's alternatives one for one; a new or reordered alternative shifts every name after
  // it.
  static std::string name_of(const WindowEvent& event) {
    static const char* const names[] = {"resized",     "moved",       "destroyed",      "focused",
                                        "blurred",     "scale",       "theme",          "drag-entered",
                                        "drag-over",   "dropped",     "drag-left"};
    return names[event.index()];
  }

  // Defaults to letting the window close; the veto test sets keep_open before its first request.
  CloseAnswer answer = CloseAnswer::close;
  std::vector<std::string> seen;
};

// Keeps only each posted message's body and a count of documents that went, whichever web view or
// document they came from.
struct RecordingWebviewDelegate final : WebviewDelegate {
  void message_posted(web::WebviewId, PostedMessage message) override { messages.push_back(message.body); }
  void document_gone(web::WebviewId, web::DocumentId) override { ++documents_gone; }
  std::vector<std::string> messages;
  int documents_gone = 0;
};

// Each test gets a fresh headless platform; the delegates are members declared after it so they
// are destroyed first, while the platform is still alive.
class PlatformObjectsTest : public ::testing::Test {
 protected:
  // Creates through the platform's generic face, then looks the window up again by id to get the
  // headless type with its test hooks.
  HeadlessWindow& make_window() {
    WindowSpec spec;
    spec.title = "t";
    auto window = platform_.create_window(spec, window_delegate_);
    EXPECT_TRUE(window);
    return *platform_.window((*window)->id());
  }

  // With no bounds the web view reports nullopt, as the several-web-views test checks for the one
  // that fills its window.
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
  // Drains the platform's work so every raised event has reached the delegate before `seen` is
  // read.
  platform_.run_until_idle();
  EXPECT_EQ(window_delegate_.seen, (std::vector<std::string>{"resized", "moved", "focused", "blurred", "scale", "theme",
                                                            "drag-entered", "drag-over", "dropped", "drag-left"}));
  // The size is the one ScaleFactorChanged carried, 512 by 350, not Resized's 1024 by 700: the
  // later size-bearing event decides it.
  EXPECT_EQ(window.inner_size(), (web::Size{512, 350}));
  EXPECT_EQ(window.scale_factor(), 2.0);
}

TEST_F(PlatformObjectsTest, AVetoedCloseKeepsTheWindowAndAnAllowedOneDestroysItWithItsWebViews) {
  auto& window = make_window();
  const web::WindowId id = window.id();
  auto first = platform_.create_webview(id, options("a"), webview_delegate_);
  ASSERT_TRUE(first);
  const web::WebviewId webview = (*first)->id();

  // With keep_open the delegate is asked but the window and its web view stay, and no destroyed
  // follows.
  window_delegate_.answer = CloseAnswer::keep_open;
  platform_.request_close(id);
  platform_.run_until_idle();
  ASSERT_NE(platform_.window(id), nullptr);
  EXPECT_EQ(window_delegate_.seen, std::vector<std::string>{"close-requested"});

  // This time the delegate is asked again, the window reports destroyed, and its web view goes
  // with it.
  window_delegate_.answer = CloseAnswer::close;
  platform_.request_close(id);
  platform_.run_until_idle();
  EXPECT_EQ(window_delegate_.seen, (std::vector<std::string>{"close-requested", "close-requested", "destroyed"}));
  EXPECT_EQ(platform_.window(id), nullptr);
  EXPECT_EQ(platform_.webview(webview), nullptr);
  EXPECT_TRUE(platform_.window_ids().empty());
  // Nothing reaches a closed window any more.
  platform_.request_close(id);
  // Both the close request and the event name an id that is gone, so neither reaches the delegate
  // and `seen` keeps its three entries.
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
  // webviews() lists the ids in creation order.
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
  // The script addressed to the side view's document ran only there; the same document id sent to
  // the filling view is not one of its documents, so it was counted as dropped instead.
  EXPECT_EQ(platform_.webview((*bounded)->id())->evaluated_scripts, std::vector<std::string>{"side()"});
  EXPECT_TRUE(platform_.webview((*filling)->id())->evaluated_scripts.empty());
  EXPECT_EQ(platform_.webview((*filling)->id())->dropped_deliveries, 1u);

  // No web view can be made for a window id that does not exist.
  EXPECT_FALSE(platform_.create_webview(web::WindowId{999}, options("none"), webview_delegate_));
}

// One object serves as both menu and tray delegate so a test reads activations and clicks
// together.
struct RecordingMenuDelegate final : MenuDelegate, TrayDelegate {
  void item_activated(MenuId, std::uint64_t item, web::WindowId) override { activated.push_back(item); }
  void tray_clicked(TrayId) override { ++clicks; }
  std::vector<std::uint64_t> activated;
  int clicks = 0;
};

// Items are enabled unless told otherwise; submenu children and predefined actions are set on the
// result afterwards.
MenuItem item(std::uint64_t key, MenuItemKind kind, std::string text, bool enabled = true) {
  MenuItem made;
  made.key = key;
  made.kind = kind;
  made.text = std::move(text);
  made.enabled = enabled;
  return made;
}

TEST_F(PlatformObjectsTest, MenusReportActivationOfEnabledItemsAndTrayIconsShowTheirMenu) {
  RecordingMenuDelegate delegate;
  MenuItem edit = item(3, MenuItemKind::submenu, "Edit");
  MenuItem copy = item(4, MenuItemKind::predefined, "Copy");
  copy.predefined = PredefinedAction::copy;
  // Keys are unique across the whole tree: 4 and 5 sit inside the Edit submenu, yet activate finds
  // them by key alone.
  edit.items = {copy, item(5, MenuItemKind::check, "Wrap")};
  auto made = platform_.create_menu(
      MenuSpec{{item(1, MenuItemKind::normal, "Open"), item(2, MenuItemKind::normal, "Quit", false), edit}}, delegate);
  ASSERT_TRUE(made);
  auto& menu = static_cast<HeadlessMenu&>(**made);
  const web::WindowId window{7};

  menu.activate(1, window);
  menu.activate(2, window);  // disabled: the user cannot pick it
  menu.activate(99, window);
  menu.activate(4, window);  // in a submenu; performs its action too
  menu.activate(5, window);  // a check item flips
  // Of the five activations only 1, 4 and 5 arrive: 2 is disabled and 99 names no item.
  EXPECT_EQ(delegate.activated, (std::vector<std::uint64_t>{1, 4, 5}));
  ASSERT_EQ(menu.performed().size(), 1u);
  EXPECT_EQ(menu.performed()[0].action, PredefinedAction::copy);
  // items[2] is Edit and its items[1] is Wrap, the check item that activating 5 set to checked.
  EXPECT_TRUE(menu.spec().items[2].items[1].checked);

  // auto takes a copy of the spec; the change counts only once replace installs it, after which
  // key 2 is enabled and activates.
  auto spec = menu.spec();
  spec.items[1].enabled = true;
  menu.replace(spec);
  menu.activate(2, window);
  EXPECT_EQ(delegate.activated.back(), 2u);
  EXPECT_FALSE(menu.show_as_bar(web::WindowId{999})) << "no such window";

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
  // One popup only: the first secondary click came before set_menu, and click reaches the delegate
  // as a click without showing the menu.
  ASSERT_EQ(menu.popups().size(), 1u);
  EXPECT_FALSE(menu.popups()[0].window) << "a tray's menu shows over no window";
  EXPECT_EQ(delegate.clicks, 1);
  EXPECT_EQ(icon.tooltip(), "Rivo (2)");
}

TEST_F(PlatformObjectsTest, ScreensComeFromTheSettingsOrAreOneFullHdPrimary) {
  // Without settings the platform reports exactly one monitor, and it is primary; given settings,
  // monitors() returns them as given.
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
  // The thread check fires for monitors() called from a second thread; EXPECT_DEATH runs this in a
  // child process and matches the message.
  EXPECT_DEATH(std::thread([&] { (void)platform.monitors(); }).join(), "off the UI thread");
#endif
}

}  // namespace
}  // namespace orvik
