// The Win32 web view against a stand-in of the engine's interfaces: what it asks of the engine
// while it is prepared, local requests, the posting road and its document guarantee, the
// commands that reach the controller, and file drops.
#include <gtest/gtest.h>

#include "platform/win32/win32_compat.hpp"
#include <ole2.h>
#include <shlobj.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/program_config.hpp"
#include "content/app_scheme_handler.hpp"
#include "content/asset_source.hpp"
#include "content/window_origin.hpp"
#include "engine_stand_in.hpp"
#include "platform/win32/win32_engine_environment.hpp"
#include "platform/win32/win32_page_limits.hpp"
#include "platform/win32/win32_webview.hpp"
#include "web/flavour.hpp"

namespace orvik::platform::win32::testing {
namespace {

// Keeps each call and each document loss the web view reports, in arrival order, so tests can
// index into them (messages[0] is the first post, gone.back() the latest loss).
class RecordingWebviewDelegate : public WebviewDelegate {
 public:
  void message_posted(web::WebviewId, PostedMessage message) override { messages.push_back(std::move(message)); }
  void document_gone(web::WebviewId, web::DocumentId document) override { gone.push_back(document); }
  std::vector<PostedMessage> messages;
  std::vector<web::DocumentId> gone;
};

// Each test gets a hidden parent STATIC window of 800x600 and a fresh StandInEnvironment. The web
// view under test is built on them through create() or open(). The fields below the helpers record
// what the web view asks of its host, so tests can check it afterwards.
class Win32WebviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OLE has to be initialised on this thread for RegisterDragDrop and the drop targets used in
    // the drop tests.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // The thread is bound before any web view is made, since every create() call is handed
    // ui_thread_.
    ui_thread_.bind();
    parent_ = CreateWindowExW(0, L"STATIC", L"window", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    // adopt takes over the object's first reference rather than adding one, so resetting
    // environment_ is what lets it go.
    environment_ = ComPtr<StandInEnvironment>::adopt(new StandInEnvironment());
  }
  // Teardown runs in the reverse order of building. The main view goes first, then the page
  // windows' views and their windows, then the environment. Pending tasks are run before the
  // parent is destroyed and OLE is shut down.
  void TearDown() override {
    view_.reset();
    page_views_.clear();
    for (HWND window : page_parents_) {
      // A case may already have destroyed its page window (a web view the engine would not take),
      // so only windows that still exist are destroyed.
      if (IsWindow(window)) DestroyWindow(window);
    }
    environment_.reset();
    // Runs tasks that were posted through later() while views were torn down, so none is left
    // queued into the next test.
    run_pending();
    DestroyWindow(parent_);
    OleUninitialize();
  }

  // Default options: two schemes, "orvik" and "ipc", with no handler. Only "ipc" has the flag set
  // to true. File drops are on, and three page scripts run in this order. Tests copy these
  // defaults and change single fields.
  static WebviewOptions options() {
    WebviewOptions made;
    made.label = "main";
    made.start_url = "https://live.example/start";
    made.schemes = {{"orvik", nullptr, false}, {"ipc", nullptr, true}};
    made.file_drops = true;
    made.initialization_scripts = {{"window.one = 1", true}, {"window.two = 2", true}, {"window.three = 3", true}};
    return made;
  }

  // Builds a web view with ids 7 and 3 on the fixture's parent. Every host callback writes into a
  // fixture field: report fills window_events_, open_external fills opened_externally_,
  // open_page_window records the size and defers to make_page_window. post_to_ui only queues the
  // task, so nothing posted runs until run_pending().
  Result<std::unique_ptr<Win32WebviewObject>> create(WebviewOptions made) {
    WebviewHost host{.parent = parent_,
                     .scale = [this] { return scale_; },
                     .report = [this](const WindowEvent& event) { window_events_.push_back(event); },
                     .post_to_ui = [](std::function<void()> task) { later(std::move(task)); },
                     .open_external = [this](const std::string& address) { opened_externally_.push_back(address); },
                     .open_page_window = [this](web::WebviewId opener, browsing::PageWindowSize size) {
                       // The size is stored as a plain int pair, so cases can compare against
                       // {300, 200} and the like directly.
                       page_window_sizes_.emplace_back(size.width, size.height);
                       return make_page_window(opener);
                     },
                     .page_windows_open = [this] { return page_windows_open_; }};
    // The environment is passed as a raw pointer. environment_ keeps its reference for the whole
    // test.
    return Win32WebviewObject::create(ui_thread_, web::WebviewId{7}, web::WindowId{3}, environment_.get(),
                                      std::move(made), delegate_, std::move(host));
  }

  // What the backend does for a window a page opens: a web view with labels of its own and no
  // address, in a window of its own.
  Result<Win32WebviewObject*> make_page_window(web::WebviewId opener) {
    // The opener is recorded before any failure check, so a refused window still shows who asked
    // for it.
    page_window_openers_.push_back(opener);
    // A test sets page_window_failure_ to make this fail with that text instead of making a
    // window.
    if (page_window_failure_) return Failure{*page_window_failure_};
    HWND window = CreateWindowExW(0, L"STATIC", L"page window", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    page_parents_.push_back(window);
    WebviewOptions made = options();
    // The page view has its own label and an empty start address. A later test checks that the
    // engine only takes a web view that has navigated nowhere.
    made.label = "popup-1";
    made.start_url.clear();
    // Unlike the main view's host, this host has close_window and show_title. So only a page
    // window's title and closing are recorded, and the main view has no such callbacks to reach.
    WebviewHost host{.parent = window,
                     .scale = [] { return 1.0; },
                     .report = [](const WindowEvent&) {},
                     .post_to_ui = [](std::function<void()> task) { later(std::move(task)); },
                     .close_window = [this] { ++page_window_closings_; },
                     .show_title = [this](const std::string& title) { page_window_titles_.push_back(title); }};
    // Page views get ids 8 and 4. The view is owned by page_views_, and the raw pointer returned
    // here stays valid until TearDown clears that vector.
    auto view = Win32WebviewObject::create(ui_thread_, web::WebviewId{8}, web::WindowId{4}, environment_.get(),
                                           std::move(made), delegate_, std::move(host));
    if (!view) return Failure{view.error()};
    page_views_.push_back(std::move(*view));
    return page_views_.back().get();
  }

  // A web view made with `made`, its engine's objects at hand.
  void open(WebviewOptions made = options()) {
    auto created = create(std::move(made));
    // An ASSERT only returns from this helper, so callers check HasFatalFailure() before they go
    // on.
    ASSERT_TRUE(created) << created.error();
    view_ = std::move(*created);
    controller_ = environment_->controllers.back().get();
    engine_ = controller_->webview.get();
  }

  // A web view whose live site is https://live.example/, showing its start page: the page the
  // tests of windows a page opens start from.
  void open_live_page() {
    auto made = options();
    made.popup_site_url = "https://live.example/";
    open(std::move(made));
    if (HasFatalFailure()) return;
    // Commits the start page, so the view is showing it before any window.open arrives.
    engine_->commit("https://live.example/start");
  }

  // The page at the start address holding one frame at `frame_url`, as the frame tests share it.
  ComPtr<StandInFrame> open_page_with_frame(const std::string& frame_url) {
    open();
    if (HasFatalFailure()) return {};
    // Loads the start page and then adds one frame navigated to frame_url. Returning the frame
    // lets the test post from it and read the scripts it ran.
    EXPECT_TRUE(engine_->load("https://live.example/start"));
    auto frame = engine_->add_frame();
    EXPECT_TRUE(frame->navigate(frame_url));
    return frame;
  }

  UiThread ui_thread_;
  HWND parent_ = nullptr;
  // A scale of 1.5 is what turns logical bounds into the device pixels checked in the bounds test.
  double scale_ = 1.5;
  ComPtr<StandInEnvironment> environment_;
  RecordingWebviewDelegate delegate_;
  std::vector<WindowEvent> window_events_;
  std::vector<std::string> opened_externally_;
  std::unique_ptr<Win32WebviewObject> view_;
  // Windows pages opened.
  std::size_t page_windows_open_ = 0;
  std::optional<std::string> page_window_failure_;
  std::vector<web::WebviewId> page_window_openers_;
  std::vector<std::pair<int, int>> page_window_sizes_;  // asked of the host, in logical pixels
  std::vector<HWND> page_parents_;
  std::vector<std::unique_ptr<Win32WebviewObject>> page_views_;
  int page_window_closings_ = 0;
  std::vector<std::string> page_window_titles_;
  StandInController* controller_ = nullptr;
  StandInWebview* engine_ = nullptr;
};

TEST_F(Win32WebviewTest, PreparationAsksForTheSchemeFiltersAndThePageScriptsInOrderThenNavigates) {
  struct Case {
    bool https;
    const char* app_filter;
    const char* bridge_filter;
  };
  for (const Case& c : {Case{false, "http://orvik.*", "http://ipc.*"}, Case{true, "https://orvik.*", "https://ipc.*"}}) {
    auto made = options();
    made.use_https_scheme = c.https;
    made.user_agent = "Agent/1";
    open(std::move(made));
    EXPECT_FALSE(engine_->settings->devtools) << "developer tools are no part of the program";
    EXPECT_EQ(engine_->settings->user_agent, "Agent/1");
    // One filter for each configured scheme, in the order of options().schemes.
    ASSERT_EQ(engine_->filters.size(), 2u);
    EXPECT_EQ(engine_->filters[0].uri, c.app_filter);
    EXPECT_EQ(engine_->filters[1].uri, c.bridge_filter);
    for (const auto& filter : engine_->filters) {
      EXPECT_EQ(filter.context, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
      EXPECT_EQ(filter.source_kinds, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
    }
    // The print guard is added first, then the three configured scripts. The page scripts are all
    // in place before the one navigation to the start address.
    EXPECT_EQ(engine_->scripts, (std::vector<std::string>{print_guard_script(), "window.one = 1", "window.two = 2",
                                                          "window.three = 3"}))
        << "the print guard runs before anything else in the page";
    EXPECT_TRUE(engine_->settings->error_page) << "without an offline page the engine shows its own";
    EXPECT_EQ(engine_->navigations, std::vector<std::string>{"https://live.example/start"});
    // Exactly one web-resource listener serves both scheme filters.
    EXPECT_EQ(engine_->web_resource_requested.size(), 1u);
    EXPECT_EQ(controller_->parent, parent_);
  }
}

// With the second configured script refused, the print guard and the first script are added, and
// neither the third script nor any navigation follows.
TEST_F(Win32WebviewTest, AScriptTheEngineRefusesFailsTheCreationAndNothingIsNavigated) {
  environment_->refused_script = "window.two = 2";
  auto created = create(options());
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().find("page script"), std::string::npos) << created.error();
  auto* refused = environment_->controllers.back()->webview.get();
  EXPECT_EQ(refused->scripts, (std::vector<std::string>{print_guard_script(), "window.one = 1"}))
      << "nothing after the refused one";
  EXPECT_TRUE(refused->navigations.empty());
}

// Each case refuses one engine event subscription by setting its refusal to E_FAIL. The error
// names the listener kind, and NavigationStarting and NavigationCompleted are both reported as
// "navigation".
TEST_F(Win32WebviewTest, AListenerTheEngineRefusesFailsTheCreationNamingItAndWhatWasTakenIsTakenOff) {
  struct Case {
    const char* listener;
    std::function<void(StandInWebview&)> refuse;
  };
  const Case cases[] = {
      {"document", [](StandInWebview& engine) { engine.content_loading.refusal = E_FAIL; }},
      {"message", [](StandInWebview& engine) { engine.web_message_received.refusal = E_FAIL; }},
      {"new-window", [](StandInWebview& engine) { engine.new_window_requested.refusal = E_FAIL; }},
      {"navigation", [](StandInWebview& engine) { engine.navigation_starting.refusal = E_FAIL; }},
      {"navigation", [](StandInWebview& engine) { engine.navigation_completed.refusal = E_FAIL; }},
      {"download", [](StandInWebview& engine) { engine.download_starting.refusal = E_FAIL; }},
      {"frame", [](StandInWebview& engine) { engine.frame_created.refusal = E_FAIL; }},
      {"window-close", [](StandInWebview& engine) { engine.window_close_requested.refusal = E_FAIL; }},
      {"title", [](StandInWebview& engine) { engine.document_title_changed.refusal = E_FAIL; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listener);
    environment_->adjust_webview = c.refuse;
    auto created = create(options());
    ASSERT_FALSE(created);
    EXPECT_NE(created.error().find("the engine refused the " + std::string(c.listener) + " listener"),
              std::string::npos)
        << created.error();
    // The controller and web view that were made stay in the environment, so the state they were
    // left in can be read after the failure.
    const StandInWebview& refused = *environment_->controllers.back()->webview.get();
    EXPECT_TRUE(refused.navigations.empty());
    // The total over all listener lists has to be zero. Any listener added before the refused one
    // must have been removed again, not just left without further additions.
    EXPECT_EQ(refused.content_loading.size() + refused.web_message_received.size() +
                  refused.new_window_requested.size() + refused.navigation_starting.size() +
                  refused.navigation_completed.size() + refused.download_starting.size() +
                  refused.frame_created.size() + refused.window_close_requested.size() +
                  refused.document_title_changed.size(),
              0u)
        << "the listeners taken before the refused one are taken off again";
  }
}

TEST_F(Win32WebviewTest, ALocalRequestIsAnsweredWithTheAssetItsContentTypeAndThePolicyHeader) {
  // The answer is built by the real content code with the program's configuration, which has to
  // include a content security policy for the header check below.
  const config::ConfigRecord config = config::program_config();
  ASSERT_TRUE(config.security.csp) << "the program configures a content security policy";
  const content::AssetSource assets(content::embedded_asset_table());
  const content::AppSchemeContext context{
      .flavour = web::windows_flavour(),
      .window_origin = content::window_origin(web::windows_flavour(), "https://live.example/start", false),
      .use_https_scheme = false,
      .security = config.security,
      .assets = assets,
      .random = [](std::span<std::uint8_t> bytes) { std::fill(bytes.begin(), bytes.end(), 7); }};
  std::vector<web::HttpRequest> seen;
  auto made = options();
  // The app-scheme handler records the request and answers it only through later(). So the
  // engine's request stays open until run_pending().
  made.schemes[0].handler = [&](web::WebviewId, web::HttpRequest request, std::shared_ptr<SchemeResponder> responder) {
    seen.push_back(request);
    // Answered later on the UI thread, as the program does after its task runtime built it.
    later([&context, request, responder] { responder->respond(content::handle_app_request(context, request)); });
  };
  // The bridge handler answers straight away with a header in mixed case and a body of "{}".
  made.schemes[1].handler = [&](web::WebviewId, web::HttpRequest request, std::shared_ptr<SchemeResponder> responder) {
    seen.push_back(request);
    responder->respond(web::HttpResponse{200, {{"Orvik-Response", "ok"}}, "{}"});
  };
  open(std::move(made));

  auto page = engine_->request("http://orvik.localhost/", "GET", {{"Accept", "text/html"}});
  EXPECT_FALSE(page->completed()) << "the answer is deferred";
  run_pending();
  ASSERT_TRUE(page->completed());
  ASSERT_NE(page->response(), nullptr);
  EXPECT_EQ(page->response()->status, 200);
  EXPECT_EQ(page->response()->reason, "OK");
  // Header names reach the engine in lower case with a colon and a space, as in "content-type:
  // text/html".
  EXPECT_NE(page->response()->headers.find("content-type: text/html"), std::string::npos) << page->response()->headers;
  EXPECT_NE(page->response()->headers.find("content-security-policy: "), std::string::npos)
      << page->response()->headers;
  // The content code's own answer, byte for byte (its nonces are drawn from a fixed source here).
  const web::HttpResponse expected = content::handle_app_request(context, seen.at(0));
  EXPECT_EQ(page->response()->body, expected.body);
  EXPECT_NE(page->response()->body.find("<"), std::string::npos);

  // The bridge scheme reads the body; a request of another host is left to the engine.
  auto call = engine_->request("http://ipc.localhost/plugin%3Aapp%7Cversion", "POST",
                               {{"Orvik-Invoke-Key", "k"}}, "{\"a\":1}");
  // The host "other" matches neither scheme filter's host, so no handler sees this request and it
  // gets no answer.
  auto elsewhere = engine_->request("http://other.localhost/x");
  // Only two requests reached handlers: the app page and the bridge call. The third never arrived.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].uri, "http://orvik.localhost/");
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_TRUE(seen[0].body.empty());
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, "{\"a\":1}");
  ASSERT_NE(web::find_header(seen[1].headers, "orvik-invoke-key"), nullptr);
  EXPECT_EQ(*web::find_header(seen[1].headers, "orvik-invoke-key"), "k");
  EXPECT_TRUE(call->completed());
  // The single header "Orvik-Response: ok" is passed on as "orvik-response: ok" plus a newline.
  EXPECT_EQ(call->response()->headers, "orvik-response: ok\n");
  EXPECT_FALSE(elsewhere->completed());
  EXPECT_EQ(elsewhere->response(), nullptr);
}

TEST_F(Win32WebviewTest, ARequestNobodyAnswersEndsWithAnErrorRatherThanStayingOpen) {
  auto made = options();
  // The handler drops its responder without ever answering.
  made.schemes[0].handler = [](web::WebviewId, web::HttpRequest, std::shared_ptr<SchemeResponder>) {};
  open(std::move(made));
  auto page = engine_->request("http://orvik.localhost/");
  run_pending();
  ASSERT_TRUE(page->completed());
  // After the pending tasks run, the request has been completed exactly once, with status 500, so
  // the page is not left waiting.
  EXPECT_EQ(page->completions(), 1);
  ASSERT_NE(page->response(), nullptr);
  EXPECT_EQ(page->response()->status, 500);
}

// Messages from the top document and from a frame come with distinct document ids. A reply sent to
// a document id runs only in that document.
TEST_F(Win32WebviewTest, AFramesMessageReachesThePipelineWithItsDocumentAndItsReplyGoesToThatFrameOnly) {
  auto frame = open_page_with_frame("https://live.example/inner.html");
  ASSERT_TRUE(frame);

  engine_->post("{\"cmd\":\"top\"}", "https://live.example/start");
  frame->post("{\"cmd\":\"inner\"}", "https://live.example/inner.html?q=1");
  ASSERT_EQ(delegate_.messages.size(), 2u);
  const PostedMessage& top = delegate_.messages[0];
  const PostedMessage& inner = delegate_.messages[1];
  EXPECT_TRUE(top.main_frame);
  EXPECT_FALSE(inner.main_frame);
  EXPECT_EQ(inner.body, "{\"cmd\":\"inner\"}");
  // The document address is the one given with the post, query string included, and not the
  // frame's navigation address.
  EXPECT_EQ(inner.document_url, "https://live.example/inner.html?q=1") << "the address the engine reports";
  EXPECT_NE(inner.document.frame, top.document.frame);
  ASSERT_TRUE(view_->main_document());
  EXPECT_EQ(view_->main_document()->id, top.document);
  EXPECT_EQ(view_->main_document()->url, "https://live.example/start");

  view_->deliver(inner.document, web::ScriptDelivery{"reply()"});
  // Bytes are sent as base64 inside a call to the given function. The two bytes 0x01 and 0xFF
  // become "Af8=", decoded in the page by Uint8Array.from(atob(...)).
  view_->deliver(inner.document, web::BytesDelivery{"function (b) { got(b); }", std::string("\x01\xff", 2)});
  EXPECT_EQ(frame->executed_scripts,
            (std::vector<std::string>{
                "reply()", "(function (b) { got(b); })(Uint8Array.from(atob(\"Af8=\"), function (c) { return "
                           "c.charCodeAt(0); }))"}));
  EXPECT_TRUE(engine_->executed_scripts.empty());
  view_->deliver(top.document, web::ScriptDelivery{"top()"});
  EXPECT_EQ(engine_->executed_scripts, std::vector<std::string>{"top()"});

  // Only texts are calls.
  engine_->post_non_text("https://live.example/start");
  EXPECT_EQ(delegate_.messages.size(), 2u);
}

// Once a document has navigated away, or its frame has been destroyed, deliveries to it run
// nothing and it is reported gone.
TEST_F(Win32WebviewTest, DeliveriesToADocumentThatHasGoneAreDropped) {
  auto frame = open_page_with_frame("https://live.example/one.html");
  ASSERT_TRUE(frame);
  engine_->post("m", "https://live.example/start");
  frame->post("m", "https://live.example/one.html");
  ASSERT_EQ(delegate_.messages.size(), 2u);
  const web::DocumentId old_top = delegate_.messages[0].document;
  const web::DocumentId old_inner = delegate_.messages[1].document;

  // Both frames move on; then the frame goes altogether.
  engine_->commit("https://live.example/b");
  ASSERT_TRUE(frame->navigate("https://live.example/two.html"));
  view_->deliver(old_top, web::ScriptDelivery{"late()"});
  view_->deliver(old_inner, web::ScriptDelivery{"late()"});
  EXPECT_TRUE(engine_->executed_scripts.empty());
  EXPECT_TRUE(frame->executed_scripts.empty());
  EXPECT_NE(std::find(delegate_.gone.begin(), delegate_.gone.end(), old_top), delegate_.gone.end());
  EXPECT_NE(std::find(delegate_.gone.begin(), delegate_.gone.end(), old_inner), delegate_.gone.end());

  frame->post("m", "https://live.example/two.html");
  const web::DocumentId current_inner = delegate_.messages.back().document;
  // A new document in the same frame gets a new id. Replies therefore cannot reach a later page by
  // mistake.
  EXPECT_NE(current_inner, old_inner);
  frame->destroy();
  view_->deliver(current_inner, web::ScriptDelivery{"after()"});
  EXPECT_TRUE(frame->executed_scripts.empty());
  EXPECT_EQ(delegate_.gone.back(), current_inner);
  frame->post("m", "https://live.example/two.html");
  // A destroyed frame's post adds nothing, so the count stays at three.
  EXPECT_EQ(delegate_.messages.size(), 3u) << "a destroyed frame's listeners are gone";
}

// A frame inside a frame also gets its own document ids and its own reply path, kept apart from
// its parent frame and from the top page.
TEST_F(Win32WebviewTest, AFrameWithinAFrameHasTheRoadTooAndItsReplyGoesThereOnly) {
  auto frame = open_page_with_frame("https://live.example/outer.html");
  ASSERT_TRUE(frame);
  auto grandchild = frame->add_child();
  ASSERT_TRUE(grandchild->navigate("https://live.example/inner.html"));

  frame->post("outer", "https://live.example/outer.html");
  grandchild->post("inner", "https://live.example/inner.html");
  ASSERT_EQ(delegate_.messages.size(), 2u);
  const PostedMessage& outer = delegate_.messages[0];
  const PostedMessage& inner = delegate_.messages[1];
  EXPECT_EQ(inner.body, "inner");
  EXPECT_FALSE(inner.main_frame);
  EXPECT_EQ(inner.document_url, "https://live.example/inner.html");
  EXPECT_NE(inner.document.frame, outer.document.frame);

  view_->deliver(inner.document, web::ScriptDelivery{"reply()"});
  EXPECT_EQ(grandchild->executed_scripts, std::vector<std::string>{"reply()"});
  EXPECT_TRUE(frame->executed_scripts.empty());
  EXPECT_TRUE(engine_->executed_scripts.empty());

  // It moves on, then goes: what was meant for it is dropped, and so is all it raises later.
  ASSERT_TRUE(grandchild->navigate("https://live.example/next.html"));
  view_->deliver(inner.document, web::ScriptDelivery{"late()"});
  // The late delivery to the old document runs nothing. The grandchild has still run only
  // "reply()".
  EXPECT_EQ(grandchild->executed_scripts.size(), 1u);
  EXPECT_EQ(delegate_.gone.back(), inner.document);
  grandchild->destroy();
  grandchild->post("after", "https://live.example/next.html");
  EXPECT_EQ(delegate_.messages.size(), 2u);

  // Destroying the view must also remove the frame-created listener it put on the child frame.
  view_.reset();
  EXPECT_EQ(frame->frame_created.size(), 0u) << "no listener outlives the web view";
}

// Builds a frame whose destroyed listener is refused after its other listeners were added. The web
// view logs the refusal, takes all of that frame's listeners off again, and takes no messages from
// it.
TEST_F(Win32WebviewTest, AFrameTheEngineRefusesAListenerForGetsNoRoadAndKeepsNoListener) {
  open();
  ASSERT_TRUE(engine_->load("https://live.example/start"));
  auto refusing = ComPtr<StandInFrame>::adopt(new StandInFrame());
  // Refused after its other listeners were taken.
  refusing->destroyed.refusal = E_FAIL;
  ::testing::internal::CaptureStderr();
  engine_->add_frame(refusing);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("the engine refused the frame destruction listener"), std::string::npos) << logged;
  // With no way to know when the frame ends, it is left with no listeners at all.
  EXPECT_EQ(refusing->navigation_starting.size() + refusing->content_loading.size() +
                refusing->web_message_received.size() + refusing->frame_created.size(),
            0u);
  ASSERT_TRUE(refusing->navigate("https://live.example/inner.html"));
  refusing->post("m", "https://live.example/inner.html");
  EXPECT_TRUE(delegate_.messages.empty()) << "no call is taken from a frame whose documents cannot be told apart";

  // The next frame has the road as ever.
  auto frame = engine_->add_frame();
  ASSERT_TRUE(frame->navigate("https://live.example/inner.html"));
  frame->post("m", "https://live.example/inner.html");
  ASSERT_EQ(delegate_.messages.size(), 1u);
  view_->deliver(delegate_.messages[0].document, web::ScriptDelivery{"reply()"});
  EXPECT_EQ(frame->executed_scripts, std::vector<std::string>{"reply()"});
}

// Local content (the orvik and ipc hosts) may be navigated to only while the top page is itself
// local. Once the top page is a web page, no frame at any depth may go there, while web addresses
// and about:blank are still allowed.
TEST_F(Win32WebviewTest, OnlyTheClientOrLocalContentOpensLocalContentInAnyFrame) {
  auto made = options();
  made.start_url = "http://orvik.localhost/index.html";
  open(std::move(made));
  // The client's own start page, then a local page framing local content.
  ASSERT_TRUE(engine_->load("http://orvik.localhost/index.html"));
  auto frame = engine_->add_frame();
  EXPECT_TRUE(frame->navigate("http://orvik.localhost/panel.html"));
  EXPECT_TRUE(frame->navigate("https://cdn.example/widget"));

  // A web page, however it got there, opens no local page in any frame.
  ASSERT_TRUE(engine_->load("https://hostile.example/"));
  auto child = engine_->add_frame();
  auto grandchild = child->add_child();
  struct Case {
    const char* target;
    bool allowed;
  };
  // The offline-page address with forged url and error fields is one of the local targets that
  // must be refused.
  for (const Case& c : {Case{"http://orvik.localhost/offline.html#url=x&error=lies", false},
                        Case{"http://ipc.localhost/plugin%3Aapp%7Cversion", false},
                        Case{"https://cdn.example/widget", true}, Case{"about:blank", true}}) {
    EXPECT_EQ(engine_->start_navigation(c.target), c.allowed) << "main frame: " << c.target;
    EXPECT_EQ(child->navigate(c.target), c.allowed) << "frame: " << c.target;
    EXPECT_EQ(grandchild->navigate(c.target), c.allowed) << "frame in a frame: " << c.target;
  }
  // A user's own navigation from a web page to local content is no exception.
  EXPECT_FALSE(engine_->start_navigation("http://orvik.localhost/index.html", true));
}

// When a site cannot be reached, the view navigates to the configured offline page. The failed
// address and the error text are percent-encoded in the fragment. The page then retries on a
// timer, and a second failure brings the offline page back.
TEST_F(Win32WebviewTest, AnUnreachableSiteShowsTheOfflinePageWhichRetriesItAndHandsBackWhenItLoads) {
  auto made = options();
  made.offline_page = "http://orvik.localhost/offline.html";
  open(std::move(made));
  // With an offline page configured, the engine's own error page is turned off.
  EXPECT_FALSE(engine_->settings->error_page) << "the offline page stands in for the engine's error page";

  ASSERT_TRUE(engine_->start_navigation("https://live.example/start"));
  engine_->finish_navigation("https://live.example/start", COREWEBVIEW2_WEB_ERROR_STATUS_HOST_NAME_NOT_RESOLVED);
  ASSERT_EQ(engine_->navigations.size(), 2u);
  const std::string offline = engine_->navigations.back();
  // The fragment carries the failed address, a readable error text and retry=2.
  EXPECT_EQ(offline,
            "http://orvik.localhost/offline.html#url=https%3A%2F%2Flive.example%2Fstart"
            "&error=the%20host%20name%20could%20not%20be%20resolved&retry=2");
  // The client's own navigation to local content goes; the offline page shows.
  ASSERT_TRUE(engine_->load(offline));

  // The retry comes on its timer and replaces the offline page with the site.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waits up to ten seconds for the retry timer. It pumps the message queue in 50 ms waits and
  // runs posted tasks until a script has run.
  while (engine_->executed_scripts.empty() && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    run_pending();
  }
  // The retry is done with location.replace, so the offline page is replaced by the site rather
  // than added to history.
  ASSERT_EQ(engine_->executed_scripts, std::vector<std::string>{"location.replace(\"https://live.example/start\")"});
  // The retry fails: the engine's error page has taken the offline page's place, so the client
  // brings the offline page back itself, with the next wait.
  ASSERT_TRUE(engine_->start_navigation("https://live.example/start"));
  engine_->finish_navigation("https://live.example/start", COREWEBVIEW2_WEB_ERROR_STATUS_TIMEOUT);
  ASSERT_EQ(engine_->navigations.size(), 3u);
  // The second failure's address has a new error text, and retry goes from 2 to 4.
  EXPECT_EQ(engine_->navigations.back(),
            "http://orvik.localhost/offline.html#url=https%3A%2F%2Flive.example%2Fstart"
            "&error=the%20connection%20timed%20out&retry=4");
  ASSERT_TRUE(engine_->load(engine_->navigations.back()));
  ASSERT_TRUE(engine_->load("https://live.example/start"));
  // After the site loads, the count of three navigations does not change, so no more offline pages
  // or retries follow.
  EXPECT_EQ(engine_->navigations.size(), 3u) << "nothing more once the site is back";
  EXPECT_EQ(engine_->executed_scripts.size(), 1u);

  // Failures that are no matter of reaching the site (a cancelled load; an answer that was a
  // download or had no content), and a load of an address that is not the web, show no offline
  // page.
  struct Ended {
    const char* url;
    COREWEBVIEW2_WEB_ERROR_STATUS status;
  };
  // A cancelled load, an aborted connection and a non-web ftp address each leave the navigation
  // count at three.
  for (const Ended& e : {Ended{"https://live.example/page", COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED},
                         Ended{"https://live.example/file.zip", COREWEBVIEW2_WEB_ERROR_STATUS_CONNECTION_ABORTED},
                         Ended{"ftp://files.example/", COREWEBVIEW2_WEB_ERROR_STATUS_CANNOT_CONNECT}}) {
    ASSERT_TRUE(engine_->start_navigation(e.url));
    engine_->finish_navigation(e.url, e.status);
    EXPECT_EQ(engine_->navigations.size(), 3u) << e.url;
  }
}

// Each page allows one automatic download and asks the question for the next. A navigation flagged
// as the user's allows one more. The answer, yes or no, holds until the page changes. Waiting
// downloads are cancelled when the page or the view goes.
TEST_F(Win32WebviewTest, APageGetsOneAutomaticDownloadThenOneQuestionAndTheAnswerHoldsForThePage) {
  auto made = options();
  made.start_url = "https://files.example/a";
  open(std::move(made));
  std::vector<std::string> asked;
  std::vector<std::function<void(bool)>> answers;
  // The callback stores each answer function, so the test decides when and how to answer.
  view_->set_download_question([&](const std::string& origin, std::function<void(bool)> answer) {
    asked.push_back(origin);
    answers.push_back(std::move(answer));
  });
  // The engine flags the client's own navigation as the user's: it is no gesture of the page's.
  ASSERT_TRUE(engine_->load("https://files.example/a", true));

  auto first = engine_->download();
  EXPECT_FALSE(first->cancelled);
  EXPECT_FALSE(first->waiting()) << "the first automatic download goes ahead";
  auto second = engine_->download();
  auto third = engine_->download();
  EXPECT_TRUE(second->waiting());
  EXPECT_TRUE(third->waiting());
  // The origin asked about is the page's scheme and host, with no path.
  ASSERT_EQ(asked, std::vector<std::string>{"https://files.example"}) << "asked once for the page";
  // Answering no cancels both downloads that were waiting, and later downloads on this page are
  // cancelled without asking again.
  answers[0](false);
  EXPECT_TRUE(second->cancelled);
  EXPECT_TRUE(third->cancelled);
  EXPECT_FALSE(second->waiting());
  EXPECT_FALSE(third->waiting());
  auto blocked = engine_->download();
  EXPECT_TRUE(blocked->cancelled);
  EXPECT_FALSE(blocked->waiting());
  EXPECT_EQ(asked.size(), 1u) << "the answer holds for the page";

  // A navigation the engine flags as the user's lets one download go; the page's others do not.
  auto frame = engine_->add_frame();
  // A frame navigation flagged as the user's allows exactly the next download. The one after it is
  // cancelled under the page's earlier no.
  ASSERT_TRUE(frame->navigate("https://files.example/attachment", true));
  auto clicked = engine_->download();
  auto riding_along = engine_->download();
  EXPECT_FALSE(clicked->cancelled);
  EXPECT_TRUE(riding_along->cancelled);
  // Navigations of the page's own are no gesture.
  ASSERT_TRUE(frame->navigate("https://files.example/attachment"));
  EXPECT_TRUE(engine_->download()->cancelled);

  // Another site is another page: its first goes, then the question again; Allow lets the
  // waiting one and all later ones go.
  ASSERT_TRUE(engine_->load("https://other.example/"));
  EXPECT_FALSE(engine_->download()->cancelled);
  auto waiting = engine_->download();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], "https://other.example");
  answers[1](true);
  EXPECT_FALSE(waiting->cancelled);
  EXPECT_FALSE(waiting->waiting());
  EXPECT_FALSE(engine_->download()->cancelled);
  EXPECT_EQ(asked.size(), 2u);

  // What waits when the page goes is cancelled, and the late answer changes nothing.
  ASSERT_TRUE(engine_->load("https://third.example/"));
  engine_->download();
  auto left_behind = engine_->download();
  ASSERT_TRUE(left_behind->waiting());
  ASSERT_TRUE(engine_->load("https://fourth.example/"));
  EXPECT_TRUE(left_behind->cancelled);
  EXPECT_FALSE(left_behind->waiting());
  answers[2](true);
  engine_->download();
  auto next = engine_->download();
  EXPECT_TRUE(next->waiting()) << "an answer for the last page does not hold for this one";
  view_.reset();
  // Resetting the view cancels the download that was still waiting.
  EXPECT_TRUE(next->cancelled) << "the web view goes, and what waited goes with it";
  EXPECT_FALSE(next->waiting());
  answers[3](true);  // the view is gone: nothing happens
}

// The environment holds back the controller, and a WM_QUIT is queued. Creation waits for the
// controller, finds the loop ended and fails. When the controller arrives later it is closed
// without any scripts added.
TEST_F(Win32WebviewTest, AControllerThatArrivesAfterTheCreationWasGivenUpIsClosed) {
  environment_->hold_controllers = true;
  PostQuitMessage(0);
  auto created = create(options());
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().find("event loop ended"), std::string::npos) << created.error();
  environment_->release_controllers();
  ASSERT_EQ(environment_->controllers.size(), 1u);
  EXPECT_TRUE(environment_->controllers[0]->closed);
  EXPECT_TRUE(environment_->controllers[0]->webview->scripts.empty()) << "nothing was prepared on it";
  MSG quit;
  // Removes any WM_QUIT still queued, so it cannot end a later test's message loop.
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Worked example for bounds: Rect{{10, 20}, {100, 50}} at scale 1.5 gives left 10*1.5=15, top
// 20*1.5=30, right (10+100)*1.5=165 and bottom (20+50)*1.5=105.
TEST_F(Win32WebviewTest, BoundsZoomColourSchemeAndTheOtherCommandsReachTheController) {
  open();
  RECT client{};
  GetClientRect(parent_, &client);
  ASSERT_TRUE(controller_->bounds);
  EXPECT_EQ(controller_->bounds->right, client.right) << "without bounds it fills the window";
  EXPECT_EQ(controller_->bounds->bottom, client.bottom);

  view_->set_bounds(web::Rect{{10, 20}, {100, 50}});
  ASSERT_TRUE(controller_->bounds);
  EXPECT_EQ(controller_->bounds->left, 15) << "logical pixels times the window's scale";
  EXPECT_EQ(controller_->bounds->top, 30);
  EXPECT_EQ(controller_->bounds->right, 165);
  EXPECT_EQ(controller_->bounds->bottom, 105);
  ASSERT_TRUE(view_->bounds());
  // follow_window leaves bounds alone once explicit bounds are set. Setting them to nullopt makes
  // the view fill the parent's client area again.
  view_->follow_window();
  EXPECT_EQ(controller_->bounds->right, 165) << "a web view with bounds keeps them when the window changes";
  view_->set_bounds(std::nullopt);
  EXPECT_EQ(controller_->bounds->right, client.right);

  view_->apply(webview_change::Zoom{1.75});
  EXPECT_EQ(controller_->zoom, 1.75);
  view_->apply(webview_change::Visible{false});
  EXPECT_FALSE(controller_->visible);
  view_->apply(webview_change::Focus{});
  EXPECT_EQ(controller_->focus_moves, 1);
  view_->apply(webview_change::BackgroundColor{Rgba{10, 20, 30, 128}});
  ASSERT_TRUE(controller_->background);
  // An alpha of 128 reaches the controller as 255, and an alpha of 0 stays 0. The colour channels
  // pass through unchanged.
  EXPECT_EQ(controller_->background->A, 255) << "the engine takes opaque or transparent only";
  EXPECT_EQ(controller_->background->R, 10);
  EXPECT_EQ(controller_->background->B, 30);
  view_->apply(webview_change::BackgroundColor{Rgba{1, 2, 3, 0}});
  EXPECT_EQ(controller_->background->A, 0);
  view_->apply(webview_change::Print{});
  EXPECT_EQ(engine_->print_dialogs, 1);
  view_->apply(webview_change::ClearBrowsingData{});
  EXPECT_EQ(engine_->profile->clearings, 1);

  view_->set_color_scheme(Theme::dark);
  EXPECT_EQ(engine_->profile->color_scheme, COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK);
  view_->set_color_scheme(Theme::light);
  EXPECT_EQ(engine_->profile->color_scheme, COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT);

  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  // Moving the view to another host makes the new window the controller's parent, and it fills
  // that window at the new host's scale of 1.0.
  view_->move_to(WebviewHost{.parent = other, .scale = [] { return 1.0; }, .report = {}, .post_to_ui = later, .open_external = {}});
  EXPECT_EQ(controller_->parent, other);
  GetClientRect(other, &client);
  EXPECT_EQ(controller_->bounds->right, client.right);

  view_.reset();
  // Destroying the view closes the controller and removes the engine listeners.
  EXPECT_TRUE(controller_->closed);
  EXPECT_EQ(engine_->web_message_received.size(), 0u) << "no listener outlives the web view";
  EXPECT_EQ(engine_->content_loading.size(), 0u);
  DestroyWindow(other);
}

// Targets on the live site wait for a window of the client's. Other web addresses and mailto go to
// the default browser. file: addresses and local content are handled without opening anything.
// Twenty quick opens get at least one through but fewer than ten.
TEST_F(Win32WebviewTest, WindowsAPageOpensGoWhereTheirAddressBelongsAndALoopGetsOnlyAFew) {
  open_live_page();
  struct Case {
    const char* target;
    bool handled;         // false: the engine waits for a window of the client's
    bool in_the_browser;  // handed to the default browser
  };
  for (const Case& c : {Case{"https://live.example/sign-in", false, false},
                        Case{"https://elsewhere.example/page", true, true},
                        Case{"mailto:someone@example.com", true, true},
                        Case{"file:///C:/Windows/System32/calc.exe", true, false},
                        Case{"http://orvik.localhost/index.html", true, false}}) {
    opened_externally_.clear();
    auto args = engine_->open_window(c.target);
    EXPECT_EQ(args->handled, c.handled) << c.target;
    EXPECT_EQ(args->waiting(), !c.handled) << c.target;
    EXPECT_EQ(opened_externally_.size(), c.in_the_browser ? 1u : 0u) << c.target;
  }
  // A loop: after the first few in a second nothing more opens anywhere.
  opened_externally_.clear();
  for (int i = 0; i < 20; ++i) engine_->open_window("https://elsewhere.example/" + std::to_string(i));
  EXPECT_LT(opened_externally_.size(), 10u);
  EXPECT_GT(opened_externally_.size(), 0u);
}

TEST_F(Win32WebviewTest, NoWindowOpensWhileTheMostThatPagesMayOpenAreOpen) {
  open_live_page();
  // With ten page windows open the request is handled and nothing opens. At nine, a window may
  // open again.
  page_windows_open_ = 10;
  auto refused = engine_->open_window("https://live.example/sign-in");
  EXPECT_TRUE(refused->handled) << "nothing opens";
  EXPECT_FALSE(refused->waiting());
  page_windows_open_ = 9;
  EXPECT_TRUE(engine_->open_window("https://live.example/sign-in")->waiting()) << "one has closed: it opens";
}

// The page window is made only when the posted task runs, not inside the engine's event. It is
// then given to the engine with its page scripts already added and no navigation yet, and the
// engine's deferral completes once.
TEST_F(Win32WebviewTest, APageWindowIsAWebViewOfTheClientsHandedToTheEngineBeforeItNavigates) {
  open_live_page();
  auto args = engine_->open_window("https://live.example/sign-in");
  EXPECT_TRUE(args->waiting());
  EXPECT_TRUE(page_window_openers_.empty()) << "made from the loop, not inside the engine's event";
  run_pending();
  ASSERT_EQ(page_window_openers_, std::vector<web::WebviewId>{web::WebviewId{7}});
  ASSERT_EQ(page_views_.size(), 1u);
  StandInWebview* page = environment_->controllers.back()->webview.get();
  // The args' new_window is the web view made for the page window, with its ICoreWebView2
  // interface compared directly.
  EXPECT_EQ(args->new_window.get(), static_cast<ICoreWebView2*>(page));
  EXPECT_FALSE(args->handled);
  EXPECT_EQ(args->completions(), 1);
  EXPECT_TRUE(page->navigations.empty()) << "the engine takes only a web view that has navigated nowhere";
  EXPECT_EQ(page->scripts.size(), 4u) << "its own page scripts are in before the engine fills it";

  // The engine's page in it: its navigation goes, and its calls come with its documents; its
  // title is the window's, and it may close its window, from the loop.
  ASSERT_TRUE(page->load("https://live.example/sign-in"));
  page->post("m", "https://live.example/sign-in");
  ASSERT_EQ(delegate_.messages.size(), 1u);
  EXPECT_TRUE(delegate_.messages[0].main_frame);
  page->retitle("Sign in");
  EXPECT_EQ(page_window_titles_, std::vector<std::string>{"Sign in"});
  page->close_window();
  // The page's close request is posted to the loop, so the close callback runs only after
  // run_pending().
  EXPECT_EQ(page_window_closings_, 0);
  run_pending();
  EXPECT_EQ(page_window_closings_, 1);
  // The opener's own window is no page's: neither its title nor its closing is the page's to set.
  engine_->retitle("Start");
  engine_->close_window();
  run_pending();
  EXPECT_EQ(page_window_titles_.size(), 1u);
  EXPECT_EQ(page_window_closings_, 1);
}

// The size a page names in window.open reaches the host for its window, within reason: a size
// out of bounds, or none, opens the default size.
TEST_F(Win32WebviewTest, APageWindowOpensAtTheSizeThePageAskedForWithinReason) {
  open_live_page();
  struct Case {
    std::optional<std::pair<UINT32, UINT32>> asked;
    std::pair<int, int> opened;
  };
  // Worked cases: 300x200 is kept. No size gives 800x640. In 100x5000 both sides are out of range,
  // so both become defaults. In 0xFFFFFFFF x 300 only the width is replaced, giving 800x300.
  const Case cases[] = {
      {std::pair<UINT32, UINT32>{300, 200}, {300, 200}},
      {std::nullopt, {800, 640}},
      {std::pair<UINT32, UINT32>{100, 5000}, {800, 640}},
      {std::pair<UINT32, UINT32>{0xFFFFFFFFu, 300}, {800, 300}},
  };
  for (const Case& c : cases) {
    page_window_sizes_.clear();
    auto args = engine_->open_window("https://live.example/sign-in", c.asked);
    run_pending();
    ASSERT_EQ(page_window_sizes_.size(), 1u);
    EXPECT_EQ(page_window_sizes_[0], c.opened)
        << (c.asked ? std::to_string(c.asked->first) + "x" + std::to_string(c.asked->second) : "no size");
    EXPECT_EQ(args->completions(), 1);
  }
}

// Three ways the page window can fail: the host cannot make the window, the opening view is
// destroyed first, or the engine refuses the web view made for it. In each case the page gets no
// window and the engine's deferral completes exactly once.
TEST_F(Win32WebviewTest, APageWindowThatCannotBeHadIsRefusedAndTheEngineHearsOnce) {
  struct Case {
    const char* name;
    std::function<void(StandInNewWindowArgs&)> meanwhile;
    bool made;  // the client's web view for it was made
  };
  const Case cases[] = {
      {"the window cannot be made", [this](StandInNewWindowArgs&) { page_window_failure_ = "no window"; }, false},
      {"the opener went first", [this](StandInNewWindowArgs&) { view_.reset(); }, false},
      {"the engine refuses the web view", [](StandInNewWindowArgs& args) { args.refuse_new_window = E_INVALIDARG; },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_window_failure_.reset();
    open_live_page();
    const std::size_t views_before = page_views_.size();
    ::testing::internal::CaptureStderr();
    auto args = engine_->open_window("https://live.example/sign-in");
    // The failure is set up after the request but before run_pending(), so it is in place when the
    // deferred task runs.
    c.meanwhile(*args.get());
    run_pending();
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(args->handled) << "the page's window.open gives nothing";
    EXPECT_FALSE(args->new_window);
    EXPECT_EQ(args->completions(), 1);
    EXPECT_EQ(page_views_.size(), views_before + (c.made ? 1 : 0));
    // When the engine refuses the view, the window made for it is destroyed.
    if (c.made) EXPECT_FALSE(IsWindow(page_parents_.back())) << "a window the engine will not fill goes";
  }
}

// A data object holding dragged files, as the shell hands it over.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class DraggedFiles final : public IDataObject {
 public:
  // A shell-style data object that hands over its paths in CF_HDROP form only. Every other
  // IDataObject method returns E_NOTIMPL.
  explicit DraggedFiles(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at 1, so ComPtr::adopt takes the only reference, and the last Release deletes
  // the object. The destructor is private, which forces release through Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // An empty path list makes even CF_HDROP fail. That is how the drop test stands in for dragged
    // data that holds no files.
    if (format->cfFormat != CF_HDROP || paths_.empty()) return DV_E_FORMATETC;
    std::wstring list;
    // Each path ends in a NUL, and one more NUL ends the list. For the two test paths that gives
    // "C:\data\a.txt\0D:\b c\d.png\0\0".
    for (const auto& path : paths_) list += path + L'\0';
    list += L'\0';
    // The block is a DROPFILES header directly followed by the list. pFiles is the offset of the
    // list from the header's start, and fWide marks the names as UTF-16.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With no release object, the receiver frees the HGLOBAL through ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  ~DraggedFiles() = default;
  std::atomic<ULONG> references_{1};
  std::vector<std::wstring> paths_;
};
#pragma GCC diagnostic pop

// With file drops on, the engine's own external drops are off, and the client's target is
// registered on the engine's child window. The five calls below give entered, over, left, entered
// and dropped, with positions relative to the web view.
TEST_F(Win32WebviewTest, ADropGivesTheFourEventsWithPathsAndTheEnginesOwnDropHandlingIsOff) {
  open();
  EXPECT_FALSE(controller_->allow_external_drop);
  // Our target sits on the engine's window: registering another there finds it taken.
  auto probe = make_file_drop_target(controller_->child, [](const WindowEvent&) {});
  // A second registration on the same child window fails as already registered, which shows the
  // view registered its own target there.
  EXPECT_EQ(RegisterDragDrop(controller_->child, probe.get()), DRAGDROP_E_ALREADYREGISTERED);

  ShowWindow(parent_, SW_SHOWNA);
  POINT origin{0, 0};
  // The child's client origin in screen coordinates. Adding 12 and 34 to it gives the client
  // position 12,34 that the event must report.
  ClientToScreen(controller_->child, &origin);
  auto target = make_file_drop_target(controller_->child, [this](const WindowEvent& e) { window_events_.push_back(e); });
  auto files = ComPtr<IDataObject>::adopt(new DraggedFiles({L"C:\\data\\a.txt", L"D:\\b c\\d.png"}));
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  const POINTL at{origin.x + 12, origin.y + 34};
  ASSERT_EQ(target->DragEnter(files.get(), MK_LBUTTON, at, &effect), S_OK);
  // Of copy and move offered, only copy is accepted.
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  target->DragOver(MK_LBUTTON, POINTL{at.x + 1, at.y}, &effect);
  target->DragLeave();
  target->DragEnter(files.get(), MK_LBUTTON, at, &effect);
  target->Drop(files.get(), 0, at, &effect);

  ASSERT_EQ(window_events_.size(), 5u);
  const std::vector<std::filesystem::path> paths{L"C:\\data\\a.txt", L"D:\\b c\\d.png"};
  const auto* entered = std::get_if<window_event::FileDragEntered>(&window_events_[0]);
  ASSERT_NE(entered, nullptr);
  EXPECT_EQ(entered->paths, paths);
  EXPECT_EQ(entered->position, (web::Position{12, 34})) << "in the web view's client area";
  const auto* over = std::get_if<window_event::FileDragOver>(&window_events_[1]);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->position, (web::Position{13, 34}));
  EXPECT_TRUE(std::holds_alternative<window_event::FileDragLeft>(window_events_[2]));
  // Index 4 is the drop, after the second DragEnter at index 3.
  const auto* dropped = std::get_if<window_event::FileDropped>(&window_events_[4]);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->paths, paths);

  // Dragged data without files gives no paths.
  window_events_.clear();
  // The empty list makes GetData fail, so the entered event carries no paths instead of being
  // skipped.
  auto text = ComPtr<IDataObject>::adopt(new DraggedFiles({}));
  target->DragEnter(text.get(), MK_LBUTTON, at, &effect);
  ASSERT_EQ(window_events_.size(), 1u);
  EXPECT_TRUE(std::get<window_event::FileDragEntered>(window_events_[0]).paths.empty());
}

TEST_F(Win32WebviewTest, WithoutDragAndDropHandlingTheEngineKeepsItsOwnDrops) {
  auto made = options();
  made.file_drops = false;
  open(std::move(made));
  // With file drops off, the engine keeps its own drops, and the child window is free for another
  // target to be registered. It is revoked right away.
  EXPECT_TRUE(controller_->allow_external_drop);
  auto probe = make_file_drop_target(controller_->child, [](const WindowEvent&) {});
  EXPECT_EQ(RegisterDragDrop(controller_->child, probe.get()), S_OK);
  RevokeDragDrop(controller_->child);
}

TEST(Win32EngineEnvironment, SettingsFollowTheWindowAndOneEnvironmentServesEachDataFolder) {
  WebviewOptions options;
  options.data_directory = L"C:\\Users\\u\\AppData\\Local\\app";
  options.engine_arguments = engine_start_arguments(std::nullopt, EngineProxy{EngineProxy::Kind::socks5, "127.0.0.1", 1080});
  auto built = environment_settings(options, "pt-BR");
  EXPECT_EQ(built.user_data_folder, options.data_directory);
  EXPECT_EQ(built.language, "pt-BR");
  EXPECT_EQ(built.additional_arguments,
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required"
            " --proxy-server=socks5://127.0.0.1:1080");

  std::vector<EngineEnvironmentSettings> made;
  // The factory records the settings of each environment it makes, and it fails for any folder
  // whose path contains "broken".
  EngineEnvironments environments([&](const EngineEnvironmentSettings& settings, HWND) -> Result<EngineEnvironment> {
    if (settings.user_data_folder.wstring().find(L"broken") != std::wstring::npos) return Failure{"no engine"};
    made.push_back(settings);
    return EngineEnvironment(static_cast<ICoreWebView2Environment*>(new StandInEnvironment()));
  });
  auto first = environments.get(built, nullptr);
  const auto in_folder = [](const wchar_t* folder) {
    EngineEnvironmentSettings settings;
    settings.user_data_folder = folder;
    return settings;
  };
  // The same folder, written with different case, forward slashes and a trailing slash, gets back
  // the cached environment without calling the factory.
  auto again = environments.get(in_folder(L"c:/users/u/AppData/Local/APP/"), nullptr);
  auto other = environments.get(in_folder(L"C:\\elsewhere"), nullptr);
  auto broken = environments.get(in_folder(L"C:\\broken"), nullptr);
  ASSERT_TRUE(first && again && other);
  EXPECT_EQ(*first, *again) << "the same folder, however spelt, shares the environment";
  EXPECT_NE(*first, *other);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "no engine");
  // Only the first folder and the "elsewhere" folder made environments. The repeated folder was
  // reused, and the broken one failed without being recorded.
  EXPECT_EQ(made.size(), 2u);
}

}  // namespace
}  // namespace orvik::platform::win32::testing
