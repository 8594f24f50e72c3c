// Calls through both roads on the headless backend: a page posts a message or sends a bridge
// scheme request, and the reply comes back as an evaluated script or an HTTP response.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

#include "headless_shell.hpp"
#include "web/callback_script.hpp"
#include "web/protocol.hpp"

namespace orvik {
namespace {

using platform::HeadlessPlatform;
using test_support::HeadlessShell;
using test_support::live_page;
using test_support::local_origin;
using test_support::local_page;
using test_support::bridge_base;
using web::HttpRequest;

// Stands in for the window family: answers `title`, knows nothing else; from another thread
// when `elsewhere` is set, so that the reply waits in the UI queue.
class TitleFamily final : public bridge::CommandFamily {
 public:
  TitleFamily(int* calls, const bool* elsewhere) : calls_(calls), elsewhere_(elsewhere) {}
  std::string_view name() const override { return "window"; }
  bool dispatch(bridge::FamilyCall& call) override {
    if (call.command != "title") return false;
    ++*calls_;
    auto answer = [&call] { call.reply(bridge::CallReply::ok_json("\"Korvanta Rivo Solutions\"")); };
    if (*elsewhere_) {
      std::thread(answer).join();
    } else {
      answer();
    }
    return true;
  }

 private:
  int* calls_;
  const bool* elsewhere_;
};

// Stands in for the engine's answer to a posted message: it lands beside the web view's
// deliveries, as the engine's reply travels in one order with them.
class RecordingReply final : public platform::MessageReply {
 public:
  explicit RecordingReply(std::vector<std::string>& log) : log_(log) {}
  bool send(web::DocumentDelivery& delivery) override {
    if (sent_) return false;
    sent_ = true;
    const auto& value = std::get<web::CallbackDelivery>(delivery);
    log_.push_back("answer: " + web::callback_script(value.callback, value.json));
    return true;
  }

 private:
  std::vector<std::string>& log_;
  bool sent_ = false;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(harness_.setup_error(), ""); }

  static std::string message(const std::string& command, const std::string& key) {
    return R"({"cmd":")" + command + R"(","callback":11,"error":22,"payload":{},)" +
           R"("options":{"customProtocolIpcBlocked":true},"__ORVIK_INVOKE_KEY__":")" + key + "\"}";
  }

  // What reached the documents of the web view since the last look, child frames' marked.
  std::vector<std::string> delivered() {
    platform_->run_until_idle();
    auto* view = platform_->webview(webview_);
    std::vector<std::string> scripts = std::exchange(view->evaluated_scripts, {});
    for (const auto& [frame, script] : std::exchange(view->frame_scripts, {})) {
      scripts.push_back("frame " + std::to_string(frame) + ": " + script);
    }
    return scripts;
  }

  // Posts a call as the page at `frame_url` would (from a new child frame unless `main_frame`),
  // and returns what was delivered for it.
  std::vector<std::string> post(const std::string& command, const std::string& frame_url,
                                const std::string& key, bool main_frame = true) {
    delivered();
    platform::PostedMessage posted{message(command, key), frame_url, {}, main_frame};
    if (!main_frame) posted.document = platform_->add_child_frame(webview_, frame_url);
    platform_->post_message(webview_, std::move(posted));
    return delivered();
  }

  std::optional<web::HttpResponse> send(const std::string& command, const std::string& origin) {
    web::HttpRequest request{"POST", std::string(bridge_base) + command,
                        {{"Content-Type", "application/json"},
                         {"Orvik-Invoke-Key", key_},
                         {"Origin", origin},
                         {"Orvik-Callback", "11"},
                         {"Orvik-Error", "22"}},
                        "{}"};
    return platform_->send_scheme_request(webview_, std::move(request));
  }

  static std::string reply_to(int id, const std::string& json) {
    return "window.__ORVIK_INTERNALS__.runCallback(" + std::to_string(id) + ", " + json + ")";
  }

  const std::string key_ = test_support::test_invoke_key;
  int family_calls_ = 0;
  bool answer_elsewhere_ = false;
  // The stand-in family only: the program's own families stay out.
  HeadlessShell harness_{{.data_folder = "orvik-bridge-test",
                          .families =
                              [this] {
                                app::FamilyList families;
                                families.push_back(std::make_unique<TitleFamily>(&family_calls_, &answer_elsewhere_));
                                return families;
                              },
                          .service_families = nullptr}};
  HeadlessPlatform* const platform_ = &harness_.platform();
  const web::WebviewId webview_ = harness_.webview();
};

TEST_F(BridgeTest, PostedCallsAreGatedByOriginAndAnsweredByCallbackScript) {
  struct Case {
    const char* command;
    const char* frame_url;
    std::string expected_script;
  };
  const Case cases[] = {
      {"plugin:window|title", local_page, reply_to(11, R"("Korvanta Rivo Solutions")")},
      {"plugin:window|title", live_page, reply_to(22, R"("Command plugin:window|title not allowed by ACL")")},
      {"plugin:window|set_title", local_page, reply_to(22, R"("Command plugin:window|set_title not allowed by ACL")")},
      {"plugin:window|is_focused", local_page, reply_to(22, R"("Command is_focused not found")")},
      {"plugin:tray|new", local_page, reply_to(22, R"("plugin tray not found")")},
      {"greet", local_page, reply_to(22, R"("Command greet not found")")},
      {"greet", live_page, reply_to(22, R"("Command greet not allowed by ACL")")},
      // The channel fetch needs no grant: a remote page gets past the check.
      {"plugin:__ORVIK_CHANNEL__|fetch", live_page, reply_to(22, R"("plugin __ORVIK_CHANNEL__ not found")")},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(std::string(test_case.command) + " from " + test_case.frame_url);
    EXPECT_EQ(post(test_case.command, test_case.frame_url, key_), std::vector<std::string>{test_case.expected_script});
  }
  EXPECT_EQ(family_calls_, 1);
}

TEST_F(BridgeTest, RemoteFrameInsideALocalPageIsRemote) {
  // The top page is local; the frame that posts is not, and its own address decides.
  const auto scripts = post("plugin:window|title", "https://elsewhere.example/frame.html", key_, false);
  EXPECT_EQ(scripts, std::vector<std::string>{"frame 2: " + reply_to(22, R"("Command plugin:window|title not allowed by ACL")")});
  EXPECT_EQ(family_calls_, 0);
}

TEST_F(BridgeTest, SchemeRoadAnswersWithTheReplyResponse) {
  auto ok = send("plugin%3Awindow%7Ctitle", local_origin);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, R"("Korvanta Rivo Solutions")");
  EXPECT_EQ(*web::find_header(ok->headers, "Orvik-Response"), "ok");

  auto refused = send("plugin%3Awindow%7Ctitle", "https://korvantarivo.co.tz");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 200);
  EXPECT_EQ(refused->body, R"("Command plugin:window|title not allowed by ACL")");
  EXPECT_EQ(*web::find_header(refused->headers, "Orvik-Response"), "error");
  EXPECT_EQ(*web::find_header(refused->headers, "Access-Control-Allow-Origin"), "*");
}

TEST_F(BridgeTest, WrongKeyGetsNoReplyAndOneDiagnosticLineWithoutTheProcessKey) {
  const std::string wrong_key = "zzzzzzzzzzzzzzzzzzzz";
  ::testing::internal::CaptureStderr();
  const auto scripts = post("plugin:window|title", local_page, wrong_key);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(scripts.empty());
  EXPECT_EQ(family_calls_, 0);
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;
  EXPECT_NE(diagnostics.find(wrong_key), std::string::npos) << diagnostics;
  EXPECT_EQ(diagnostics.find(key_), std::string::npos) << diagnostics;
}

// The reply belongs to the document that asked: once the frame holds another document, the reply
// is dropped rather than run in the successor.
TEST_F(BridgeTest, AReplyToADocumentThatNavigatedAwayIsNotRunInItsSuccessor) {
  delivered();
  answer_elsewhere_ = true;
  platform_->post_message(webview_, {message("plugin:window|title", key_), local_page, {}, true});
  answer_elsewhere_ = false;
  // The frame navigates before the queued reply runs on the UI thread.
  platform_->navigate(webview_, platform_->webview(webview_)->main_frame().id, local_page);
  EXPECT_TRUE(delivered().empty());
  // Queued while the document was current, dropped on arrival as the engine's extension does.
  EXPECT_EQ(platform_->webview(webview_)->dropped_deliveries, 1u);
  EXPECT_EQ(family_calls_, 1);

  // The successor's own calls are answered as usual.
  EXPECT_EQ(post("plugin:window|title", local_page, key_), std::vector<std::string>{reply_to(11, R"("Korvanta Rivo Solutions")")});
}

// A call answered on the UI thread goes back through the answer of its message, at once when
// nothing waits for its document, and never before a delivery that waits for it in the UI queue.
TEST_F(BridgeTest, AnAnswerNeverOvertakesADeliveryWaitingForItsDocument) {
  delivered();
  auto* view = platform_->webview(webview_);
  const web::DocumentRef document{webview_, view->main_frame().document};
  const std::string reply = reply_to(11, R"("Korvanta Rivo Solutions")");
  auto post_answered = [&] {
    platform_->post_message(webview_, {message("plugin:window|title", key_), local_page, {}, true,
                                       std::make_shared<RecordingReply>(view->evaluated_scripts)});
  };

  post_answered();
  EXPECT_EQ(view->evaluated_scripts, std::vector<std::string>{"answer: " + reply});  // no UI task in between
  EXPECT_TRUE(delivered().size() == 1);

  // An event made on another thread waits in the UI queue; the answer made after it waits behind it.
  std::thread([&] { ASSERT_TRUE(harness_.shell().host().deliver(document, web::ScriptDelivery{"event"})); }).join();
  post_answered();
  EXPECT_TRUE(view->evaluated_scripts.empty());
  EXPECT_EQ(delivered(), (std::vector<std::string>{"event", "answer: " + reply}));

  // A plain delivery made on the UI thread behind a waiting one waits too.
  std::thread([&] { ASSERT_TRUE(harness_.shell().host().deliver(document, web::ScriptDelivery{"one"})); }).join();
  ASSERT_TRUE(harness_.shell().host().deliver(document, web::ScriptDelivery{"two"}));
  EXPECT_TRUE(view->evaluated_scripts.empty());
  EXPECT_EQ(delivered(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(family_calls_, 2);
}

// A call whose key is wrong on the scheme road fails the page's request there, and the page sends
// the same call again by posting: still one line, for one call.
TEST_F(BridgeTest, AWrongKeyIsReportedOnceAlsoWhenThePageFallsBackToPosting) {
  const std::string wrong_key = "zzzzzzzzzzzzzzzzzzzz";
  ::testing::internal::CaptureStderr();
  web::HttpRequest request{"POST", std::string(bridge_base) + "plugin%3Awindow%7Ctitle",
                      {{"Content-Type", "application/json"},
                       {"Orvik-Invoke-Key", wrong_key},
                       {"Origin", local_origin},
                       {"Orvik-Callback", "11"},
                       {"Orvik-Error", "22"}},
                      "{}"};
  EXPECT_FALSE(platform_->send_scheme_request(webview_, std::move(request)));
  EXPECT_TRUE(post("plugin:window|title", local_page, wrong_key).empty());
  // Another call with the same wrong key is another line.
  platform_->post_message(webview_, {R"({"cmd":"plugin:window|title","callback":5,"error":6,"payload":{},"__ORVIK_INVOKE_KEY__":")" +
                                         wrong_key + "\"}",
                                     local_page, {}, true});
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 2) << diagnostics;
  EXPECT_EQ(family_calls_, 0);
}

// A message or body past the limit is refused unread, with one line; a long one within it is read
// off the UI thread and still answered, in the order the page sent it.
TEST_F(BridgeTest, CallsPastTheSizeLimitAreRefusedUnreadAndLongCallsKeepTheirOrder) {
  // A well-formed call whose payload carries `padding` characters of text.
  const auto padded = [this](int callback, std::size_t padding) {
    return R"({"cmd":"plugin:window|title","callback":)" + std::to_string(callback) +
           R"(,"error":99,"payload":{"text":")" + std::string(padding, 'x') +
           R"("},"__ORVIK_INVOKE_KEY__":")" + key_ + "\"}";
  };
  delivered();
  ::testing::internal::CaptureStderr();
  platform_->post_message(webview_, {padded(1, web::call_message_limit), local_page, {}, true});
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(delivered().empty());
  EXPECT_EQ(family_calls_, 0);
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1) << diagnostics;

  // A long call, then a short one right behind it: both answered, the long one first.
  platform_->post_message(webview_, {padded(2, web::call_message_limit - 1000), local_page, {}, true});
  platform_->post_message(webview_, {padded(3, 10), local_page, {}, true});
  ASSERT_TRUE(platform_->pump_until([this] { return family_calls_ == 2; }));
  EXPECT_EQ(delivered(), (std::vector<std::string>{reply_to(2, R"("Korvanta Rivo Solutions")"),
                                                   reply_to(3, R"("Korvanta Rivo Solutions")")}));

  // The scheme road: past the limit a failure the page reads as the call's rejection.
  web::HttpRequest request{"POST", std::string(bridge_base) + "plugin%3Awindow%7Ctitle",
                           {{"Content-Type", "application/json"},
                            {"Orvik-Invoke-Key", key_},
                            {"Origin", local_origin},
                            {"Orvik-Callback", "11"},
                            {"Orvik-Error", "22"}},
                           std::string(web::call_message_limit + 1, ' ')};
  ::testing::internal::CaptureStderr();
  const auto refused = platform_->send_scheme_request(webview_, request);
  const std::string scheme_diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 413);
  EXPECT_EQ(*web::find_header(refused->headers, "Orvik-Response"), "error");
  EXPECT_EQ(std::count(scheme_diagnostics.begin(), scheme_diagnostics.end(), '\n'), 1) << scheme_diagnostics;
  EXPECT_EQ(family_calls_, 2);
  // Within it, a long body is answered as a short one.
  request.body = R"({"text":")" + std::string(web::call_message_limit - 100, 'x') + "\"}";
  const auto answered = platform_->send_scheme_request(webview_, std::move(request));
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  EXPECT_EQ(answered->body, R"("Korvanta Rivo Solutions")");
  EXPECT_EQ(family_calls_, 3);
}

// Only the bridge scheme reads request bodies: a large POST to the app scheme from any page costs
// the UI thread nothing.
TEST_F(BridgeTest, OnlyTheBridgeSchemeReadsRequestBodies) {
  for (const auto& scheme : platform_->webview(webview_)->options.schemes) {
    EXPECT_EQ(scheme.reads_body, scheme.name == "ipc") << scheme.name;
  }
}

}  // namespace
}  // namespace orvik
