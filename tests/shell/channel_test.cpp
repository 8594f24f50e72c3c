// Channels on the headless backend: messages sent through an argument channel become scripts
// in the document, large ones are parked and fetched through the bridge, the end notice, the
// posting road's response channel, and a document's data dropped with it or with its window.

#include <gtest/gtest.h>

#include <memory>

#include "bridge/callback_script.hpp"
#include "bridge/channel_family.hpp"
#include "headless_shell.hpp"

namespace orvik {
namespace {

using platform::HeadlessPlatform;
using test_support::HeadlessShell;
using test_support::local_page;

// Stands in for the window family: `title` answers with whatever the test set.
class ReplyFamily final : public bridge::CommandFamily {
 public:
  explicit ReplyFamily(std::shared_ptr<bridge::CallReply> reply) : reply_(std::move(reply)) {}
  std::string_view name() const override { return "window"; }
  bool dispatch(bridge::FamilyCall& call) override {
    if (call.command != "title") return false;
    call.reply(*reply_);
    return true;
  }

 private:
  std::shared_ptr<bridge::CallReply> reply_;
};

std::string callback(bridge::CallbackId id, const std::string& value) {
  return "window.__ORVIK_INTERNALS__.runCallback(" + std::to_string(id) + ", " + value + ")";
}

std::string fetch_script(std::uint32_t data_id, bridge::CallbackId id, const std::string& value) {
  return "window.__ORVIK_INTERNALS__.invoke('plugin:__ORVIK_CHANNEL__|fetch', null, { headers: { 'Orvik-Channel-Id': '" +
         std::to_string(data_id) + "' } }).then((response) => window.__ORVIK_INTERNALS__.runCallback(" +
         std::to_string(id) + ", " + value + ")).catch(console.error)";
}

std::string json_of_size(std::size_t size) { return "\"" + std::string(size - 2, 'j') + "\""; }

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(harness_.setup_error(), "");
    webview_ = open_window("main").second;
  }

  std::pair<web::WindowId, web::WebviewId> open_window(const std::string& label) {
    // The web view shows the local page: its document is the one the fetches come from.
    const auto opened = harness_.open_window(label, local_page);
    EXPECT_EQ(harness_.setup_error(), "");
    return opened;
  }

  // The current document of the web view's main frame, known to the registry as a caller.
  web::DocumentRef main_document(web::WebviewId webview) {
    const web::DocumentRef document{webview, platform_->webview(webview)->main_frame().document};
    shell_->host().add_document(document);
    return document;
  }

  // The scripts delivered to the main frame of `webview` since the last look.
  std::vector<std::string> scripts(std::optional<web::WebviewId> webview = std::nullopt) {
    platform_->run_until_idle();
    return std::exchange(platform_->webview(webview.value_or(webview_))->evaluated_scripts, {});
  }

  // The native end of a channel of the main document, as a family opens it from a call.
  bridge::ArgumentChannel channel(bridge::CallbackId id, std::optional<web::WebviewId> webview = std::nullopt) {
    return bridge::ArgumentChannel(bridge::DocumentSink(shell_->host(), main_document(webview.value_or(webview_))), id,
                                   shell_->channel_data());
  }

  // The page's fetch of parked data over the scheme road.
  web::HttpResponse fetch(std::optional<std::string> data_id, std::optional<web::WebviewId> webview = std::nullopt) {
    web::HttpRequest request{"POST", std::string(test_support::bridge_base) + "plugin%3A__ORVIK_CHANNEL__%7Cfetch",
                                  {{"Content-Type", "application/json"},
                                   {"Orvik-Invoke-Key", key_},
                                   {"Origin", test_support::local_origin},
                                   {"Orvik-Callback", "1"},
                                   {"Orvik-Error", "2"}},
                                  "null"};
    if (data_id) request.headers.emplace_back("Orvik-Channel-Id", *data_id);
    auto response = platform_->send_scheme_request(webview.value_or(webview_), std::move(request));
    EXPECT_TRUE(response);
    return response.value_or(web::HttpResponse{});
  }

  static std::string outcome(const web::HttpResponse& response) {
    const std::string* kind = web::find_header(response.headers, "Orvik-Response");
    const std::string* type = web::find_header(response.headers, "Content-Type");
    return (kind ? *kind : "-") + " " + (type ? *type : "-") + " " + response.body;
  }

  // A call of `plugin:window|title` posted by the local page, answered with `reply`.
  std::vector<std::string> post_call(bridge::CallReply reply, bool custom_protocol_ipc_blocked) {
    *reply_ = std::move(reply);
    const std::string message = R"({"cmd":"plugin:window|title","callback":11,"error":22,"payload":{},)"
                                R"("options":{"customProtocolIpcBlocked":)" +
                                std::string(custom_protocol_ipc_blocked ? "true" : "false") +
                                R"(},"__ORVIK_INVOKE_KEY__":")" + key_ + "\"}";
    platform_->post_message(webview_, {message, local_page, {}, true});
    return scripts();
  }

  const std::string key_ = test_support::test_invoke_key;
  std::shared_ptr<bridge::CallReply> reply_ = std::make_shared<bridge::CallReply>(bridge::CallReply::ok_json("null"));
  // The stand-in family and the channel fetch family only; window `main` is opened by SetUp.
  HeadlessShell harness_{{.data_folder = "orvik-channel-test",
                          .families =
                              [reply = reply_] {
                                app::FamilyList families;
                                families.push_back(std::make_unique<ReplyFamily>(reply));
                                return families;
                              },
                          .channel_families = bridge::channel_families,
                          .service_families = nullptr,
                          .open_main = false}};
  HeadlessPlatform* const platform_ = &harness_.platform();
  app::Shell* const shell_ = &harness_.shell();
  web::WebviewId webview_;
};

TEST_F(ChannelTest, JsonBelow8192BytesIsEvaluatedAndFromThereOnParkedAndFetchedOnce) {
  const std::string small = json_of_size(8191), large = json_of_size(8192);
  auto sender = channel(5);
  ASSERT_TRUE(sender.send_json(small));
  ASSERT_TRUE(sender.send_json(large));
  EXPECT_EQ(scripts(), (std::vector<std::string>{callback(5, "{ message: " + small + ", index: 0 }"),
                                                 fetch_script(0, 5, "{ message: response, index: 1 }")}));
  EXPECT_EQ(outcome(fetch("0")), "ok application/json " + large);
  EXPECT_EQ(outcome(fetch("0")), R"(error application/json "data not found")");
}

TEST_F(ChannelTest, BytesBelow1024AreEvaluatedAsABufferAndFromThereOnParked) {
  const std::string small(1023, '\x07'), large(1024, '\xfe');
  auto sender = channel(6);
  ASSERT_TRUE(sender.send_bytes(small));
  ASSERT_TRUE(sender.send_bytes(large));
  const auto evaluated = scripts();
  ASSERT_EQ(evaluated.size(), 2u);
  std::string numbers = "[7";
  for (int i = 1; i < 1023; ++i) numbers += ",7";
  EXPECT_EQ(evaluated[0], callback(6, "{ message: new Uint8Array(" + numbers + "]).buffer, index: 0 }"));
  EXPECT_EQ(evaluated[1], fetch_script(0, 6, "{ message: response, index: 1 }"));
  EXPECT_EQ(outcome(fetch("+0")), "ok application/octet-stream " + large);
}

TEST_F(ChannelTest, FetchesFindOnlyTheCallingDocumentsDataAndNeedANumericHeader) {
  const auto other = open_window("other").second;
  auto sender = channel(7);
  ASSERT_TRUE(sender.send_json(json_of_size(9000)));
  EXPECT_EQ(outcome(fetch("0", other)), R"(error application/json "data not found")");
  for (const char* header : {"abc", "-1", "4294967296", ""}) {
    EXPECT_EQ(outcome(fetch(header)), R"(error application/json "missing channel id header")") << header;
  }
  EXPECT_EQ(outcome(fetch(std::nullopt)), R"(error application/json "missing channel id header")");
  EXPECT_EQ(outcome(fetch("0")), "ok application/json " + json_of_size(9000));
}

TEST_F(ChannelTest, AChannelDroppedWithoutMessagesEndsAtIndexZero) {
  { auto unused = channel(8); }
  EXPECT_EQ(scripts(), std::vector<std::string>{callback(8, "{ end: true, index: 0 }")});
}

TEST_F(ChannelTest, PostedRepliesUseAResponseChannelUnlessThePageGaveUpTheSchemeRoad) {
  const std::string large = "[" + std::string(12000, ' ') + "1]";
  EXPECT_EQ(post_call(bridge::CallReply::ok_json(large), false),
            std::vector<std::string>{fetch_script(0, 11, "response")});
  EXPECT_EQ(outcome(fetch("0")), "ok application/json " + large);
  // Blocked: delivered by the callback script itself (large structures as JSON.parse('…')).
  EXPECT_EQ(post_call(bridge::CallReply::ok_json(large), true),
            std::vector<std::string>{callback(11, "JSON.parse('" + large + "')")});

  EXPECT_EQ(post_call(bridge::CallReply::ok_bytes("\x01\x02"), false),
            std::vector<std::string>{callback(11, "new Uint8Array([1,2]).buffer")});
  // Blocked: the bytes travel as data, for the page to hand to the callback as an array.
  EXPECT_EQ(post_call(bridge::CallReply::ok_bytes("\x01\x02"), true),
            std::vector<std::string>{"(" + bridge::bytes_as_array_callback_function(11) + ")(new Uint8Array([1,2]))"});
  // A JSON value that is no structure never takes the channel.
  EXPECT_EQ(post_call(bridge::CallReply::ok_json("\"" + std::string(9000, 's') + "\""), false),
            std::vector<std::string>{callback(11, "\"" + std::string(9000, 's') + "\"")});
}

TEST_F(ChannelTest, ADestroyedWindowDropsItsParkedDataAndStopsItsChannels) {
  const auto [window, webview] = open_window("second");
  const auto document = main_document(webview);
  auto sender = channel(9, webview);
  ASSERT_TRUE(sender.send_bytes(std::string(4096, 'x')));
  EXPECT_EQ(shell_->channel_data().parked_count(document), 1u);
  EXPECT_EQ(scripts(webview).size(), 1u);

  platform_->window(window)->destroy();
  EXPECT_FALSE(shell_->channel_data().has_record(document));
  EXPECT_FALSE(shell_->host().webview_by_label("second"));
  auto refused = sender.send_json("1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), bridge::document_gone_text);
  EXPECT_TRUE(sender.send_bytes(std::string(4096, 'x')));  // dropped, not parked
  EXPECT_FALSE(shell_->channel_data().has_record(document));
}

// A navigation ends the document: its parked data goes, its channels stop, and the next document
// of the same frame receives none of it.
TEST_F(ChannelTest, ANavigationDropsTheDocumentsParkedDataAndStopsItsChannels) {
  const auto document = main_document(webview_);
  auto sender = channel(10);
  ASSERT_TRUE(sender.send_bytes(std::string(4096, 'x')));
  EXPECT_EQ(shell_->channel_data().parked_count(document), 1u);
  platform_->navigate(webview_, document.document.frame, local_page);
  EXPECT_FALSE(shell_->channel_data().has_record(document));
  EXPECT_FALSE(sender.send_json("1"));
  scripts();
  EXPECT_EQ(outcome(fetch("0")), R"(error application/json "data not found")");
  EXPECT_TRUE(scripts().empty());
}

// Run under LeakSanitizer (an ASan build) this shows that nothing of a web view's channels
// outlives it; without one, it still checks that every record is gone.
TEST_F(ChannelTest, ThousandWebViewsParkingLargePayloadsLeaveNothingBehind) {
  for (int cycle = 0; cycle < 1000; ++cycle) {
    const auto [window, webview] = open_window("cycle");
    const auto document = main_document(webview);
    {
      auto sender = channel(static_cast<bridge::CallbackId>(cycle), webview);
      ASSERT_TRUE(sender.send_bytes(std::string(64 * 1024, 'p')));
      ASSERT_TRUE(sender.send_json(json_of_size(16 * 1024)));
      ASSERT_EQ(shell_->channel_data().parked_count(document), 2u);
      platform_->window(window)->destroy();
    }
    ASSERT_FALSE(shell_->channel_data().has_record(document));
    platform_->run_until_idle();
  }
  EXPECT_FALSE(shell_->host().webview_by_label("cycle"));
}

}  // namespace
}  // namespace orvik
