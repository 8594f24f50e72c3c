/*
 * Checks how a reply to a posted call reaches the page. `deliver_posting_reply` chooses between a
 * script calling the success or failure callback, bytes handed over with a converting function,
 * and a response channel. Errors go by script to the failure id. JSON arrays and objects go
 * through the channel when one is wired and the call is not blocked. Scalars, the channel fetch
 * command and calls without a channel go by script. `ResponderRecorder` captures all three routes,
 * and `make_posting_responder` adds answering once and dropping.
 */
#include "bridge/posting_responder.hpp"
#include "web/callback_script.hpp"
#include "web/protocol.hpp"

#include "script_page.hpp"

#include <string>
#include <utility>
#include <vector>

#include <boost/json/parse.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvik::bridge {
namespace {

using ::testing::ElementsAre;

// One recorded channel send: the callback id and the reply body.
struct ChannelSend {
  CallbackId id;
  ReplyBody body;
};

// Records what a posted call's reply turns into: scripts and bytes handed to the document, and
// channel sends.
struct ResponderRecorder {
  std::vector<std::string> scripts;
  std::vector<web::BytesDelivery> bytes;
  std::vector<ChannelSend> channel_sends;

  // A callback delivery is turned into its script text, so the tests compare scripts in one form.
  DeliverToCaller evaluate() {
    return [this](web::DocumentDelivery delivery) {
      if (auto* script = std::get_if<web::ScriptDelivery>(&delivery)) {
        scripts.push_back(std::move(script->script));
      } else if (auto* value = std::get_if<web::CallbackDelivery>(&delivery)) {
        // As a backend that runs only scripts hands it over.
        scripts.push_back(web::callback_script(value->callback, value->json));
      } else {
        bytes.push_back(std::move(std::get<web::BytesDelivery>(delivery)));
      }
    };
  }
  // Both returned functions capture this, so the recorder must outlive them.
  SendThroughChannel channel() {
    return [this](CallbackId id, ReplyBody body) { channel_sends.push_back({id, std::move(body)}); };
  }
};

// Success id 10 and failure id 20; every expected script below relies on these two numbers.
PostingCall call(std::string command = "plugin:window|title", bool blocked = false) {
  return PostingCall{std::move(command), 10, 20, blocked};
}

TEST(PostingResponder, ErrorsGoToTheFailureIdAsJson) {
  ResponderRecorder recorder;
  deliver_posting_reply(call(), CallReply::error("Command plugin:window|title not allowed by ACL"), recorder.evaluate(),
                        recorder.channel());
  deliver_posting_reply(call(), CallReply{CallReply::Error{boost::json::parse(R"({"code":1})")}}, recorder.evaluate(),
                        recorder.channel());
  // Both errors go to id 20, the message quoted as a JSON string and the structured error as it
  // is; the channel stays unused although one is wired.
  EXPECT_THAT(recorder.scripts,
              ElementsAre(R"(window.__ORVIK_INTERNALS__.runCallback(20, "Command plugin:window|title not allowed by ACL"))",
                          R"(window.__ORVIK_INTERNALS__.runCallback(20, {"code":1}))"));
  EXPECT_TRUE(recorder.channel_sends.empty());
}

TEST(PostingResponder, StructuredJsonTravelsThroughAChannelUnlessTheScriptRoadIsBlocked) {
  ResponderRecorder recorder;
  // Blocked: the array goes by script even though a channel is given.
  deliver_posting_reply(call("plugin:window|title", true), CallReply::ok_json("[1,2]"), recorder.evaluate(),
                        recorder.channel());
  EXPECT_THAT(recorder.scripts, ElementsAre("window.__ORVIK_INTERNALS__.runCallback(10, [1,2])"));
  EXPECT_TRUE(recorder.channel_sends.empty());

  recorder.scripts.clear();
  // Not blocked: the same array goes through the channel to id 10 as JSON text, and no script
  // runs.
  deliver_posting_reply(call("plugin:window|title", false), CallReply::ok_json("[1,2]"), recorder.evaluate(),
                        recorder.channel());
  EXPECT_TRUE(recorder.scripts.empty());
  ASSERT_EQ(recorder.channel_sends.size(), 1U);
  EXPECT_EQ(recorder.channel_sends[0].id, 10U);
  EXPECT_EQ(std::get<JsonText>(recorder.channel_sends[0].body).text, "[1,2]");
}

TEST(PostingResponder, ScalarsTheChannelFetchAndCallsWithoutAChannelGoByScript) {
  struct Case {
    PostingCall posting;
    std::string json;
    bool with_channel;
  };
  const std::vector<Case> cases = {
      {call(), "5", true},
      {call(), R"("text")", true},
      {call(), "", true},  // empty text: not a structure, and the script check rejects it
      {call(std::string(web::channel_fetch_command)), R"({"a":1})", true},
      {call(), R"({"a":1})", false},  // no response channels wired
  };
  for (const auto& test : cases) {
    ResponderRecorder recorder;
    deliver_posting_reply(test.posting, CallReply::ok_json(test.json), recorder.evaluate(),
                          test.with_channel ? recorder.channel() : SendThroughChannel{});
    EXPECT_TRUE(recorder.channel_sends.empty()) << test.json;
    ASSERT_EQ(recorder.scripts.size(), 1U) << test.json;
    // The empty text yields a failure script checked in another test, so here only the count is
    // checked.
    if (!test.json.empty()) {
      EXPECT_EQ(recorder.scripts[0], "window.__ORVIK_INTERNALS__.runCallback(10, " + test.json + ")");
    }
  }
}

// Without a channel, bytes travel as data to a function that hands them to the success callback
// as an array of numbers: the value the callback script with a JSON array would give.
TEST(PostingResponder, BytesGoThroughAChannelOrAsDataForAnArrayOfNumbers) {
  // Bytes 0, 127, 128 and 255 show that values above 127 arrive as large positive numbers, not
  // negative ones.
  const std::string bytes("\x00\x7f\x80\xff", 4);
  ResponderRecorder recorder;
  deliver_posting_reply(call(), CallReply::ok_bytes(bytes), recorder.evaluate(), recorder.channel());
  ASSERT_EQ(recorder.channel_sends.size(), 1U);
  EXPECT_EQ(std::get<RawBytes>(recorder.channel_sends[0].body).bytes, bytes);

  // A blocked call and a call without a channel both get a bytes delivery, also when the bytes are
  // empty.
  deliver_posting_reply(call("plugin:x|y", true), CallReply::ok_bytes(bytes), recorder.evaluate(), recorder.channel());
  deliver_posting_reply(call(), CallReply::ok_bytes(""), recorder.evaluate(), SendThroughChannel{});
  EXPECT_TRUE(recorder.scripts.empty());
  ASSERT_EQ(recorder.bytes.size(), 2U);
  EXPECT_EQ(recorder.bytes[0].bytes, bytes);
  EXPECT_EQ(recorder.bytes[1].bytes, "");

  // What the page makes of them: the function, called with the bytes as a Uint8Array, hands the
  // success callback a plain array of numbers.
  test_support::ScriptPage page(
      "var got = []; var window = { __ORVIK_INTERNALS__: { runCallback: (id, value) => got.push([id, value]) } }");
  // The function text is wrapped in parentheses so it can be called directly with a Uint8Array.
  page.run("(" + recorder.bytes[0].function + ")(new Uint8Array([0, 127, 128, 255]))");
  page.run("(" + recorder.bytes[1].function + ")(new Uint8Array([]))");
  EXPECT_EQ(page.run("JSON.stringify(got)"), "[[10,[0,127,128,255]],[10,[]]]");
  EXPECT_EQ(page.run("Array.isArray(got[0][1]) && Array.isArray(got[1][1])"), "true");
}

TEST(PostingResponder, AReplyThatIsNotJsonRejectsWithTheReason) {
  ResponderRecorder recorder;
  // JSON text that does not parse turns an ok reply into a failure to id 20, with the parse
  // message as a JSON string.
  deliver_posting_reply(call(), CallReply::ok_json("{oops"), recorder.evaluate(), SendThroughChannel{});
  deliver_posting_reply(call(), CallReply::ok_json(""), recorder.evaluate(), SendThroughChannel{});
  EXPECT_THAT(recorder.scripts,
              ElementsAre(R"(window.__ORVIK_INTERNALS__.runCallback(20, "syntax error at line 1 column 2"))",
                          R"(window.__ORVIK_INTERNALS__.runCallback(20, "incomplete JSON at line 1 column 1"))"));
}

TEST(PostingResponder, AnswersAtMostOnceAndNotAtAllWhenDropped) {
  ResponderRecorder recorder;
  // No channel is passed here, so the reply goes by script.
  auto responder = make_posting_responder(call(), recorder.evaluate());
  responder->reply(CallReply::ok_json("1"));
  responder->reply(CallReply::ok_json("2"));
  EXPECT_THAT(recorder.scripts, ElementsAre("window.__ORVIK_INTERNALS__.runCallback(10, 1)"));

  auto dropped = make_posting_responder(call(), recorder.evaluate(), recorder.channel());
  // Dropped with a channel wired: the later reply gives neither a script nor a channel send.
  dropped->drop();
  dropped->reply(CallReply::ok_json("[3]"));
  EXPECT_EQ(recorder.scripts.size(), 1U);
  EXPECT_TRUE(recorder.channel_sends.empty());
}

}  // namespace
}  // namespace orvik::bridge
