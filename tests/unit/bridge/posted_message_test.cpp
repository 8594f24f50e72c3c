/*
 * Checks `parse_posted_message`. It reads a message posted from the page into a call, taking the
 * required cmd, callback, error, payload and invoke key members and an optional options object
 * with headers and a customProtocolIpcBlocked flag. Failures are checked by their exact text.
 * `posted_message_failure_script` wraps a failure as a console.error call, and
 * `receive_posted_message` combines parsing with the frame's document address. That address
 * becomes the call's origin; the table at the end shows the address forms that make the message
 * ignored instead.
 */
#include "bridge/posted_message.hpp"

#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/case_names.hpp"

namespace orvik::bridge {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Members in an unusual order, an unknown member, an unrelated option and an error id at the u32
// maximum, all in one message.
constexpr std::string_view full_message = R"({
  "payload": {"label": "main", "n": [1, 2]},
  "__ORVIK_INVOKE_KEY__": "the-key",
  "options": {"headers": {"X-One": "1", "x-two": "two words\tand tab"}, "customProtocolIpcBlocked": true,
              "somethingElse": 5},
  "error": 4294967295,
  "callback": 3,
  "unknown": null,
  "cmd": "plugin:window|title"
})";

TEST(PostedMessage, ReadsEveryMemberInAnyOrderIgnoringUnknownOnes) {
  auto call = parse_posted_message(std::string(full_message));
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->request.command, "plugin:window|title");
  EXPECT_EQ(call->request.callback, 3U);
  EXPECT_EQ(call->request.error, 4294967295U);
  EXPECT_EQ(std::get<boost::json::value>(call->request.body), boost::json::parse(R"({"label":"main","n":[1,2]})"));
  // Headers keep the case and order they were given in, and a tab inside a value is allowed.
  EXPECT_THAT(call->request.headers, ElementsAre(Pair("X-One", "1"), Pair("x-two", "two words\tand tab")));
  EXPECT_TRUE(call->custom_protocol_ipc_blocked);
  EXPECT_EQ(call->request.invoke_key, "the-key");
}

TEST(PostedMessage, OptionsAndTheirMembersHaveDefaults) {
  // Options absent, null, empty, or holding empty headers must all give the same defaults.
  for (const std::string options : {"", R"(,"options":null)", R"(,"options":{})", R"(,"options":{"headers":{}})"}) {
    const std::string text = R"({"cmd":"c","callback":1,"error":2,"payload":null,"__ORVIK_INVOKE_KEY__":"k")" + options + "}";
    auto call = parse_posted_message(text);
    ASSERT_TRUE(call) << text << ": " << call.error();
    EXPECT_TRUE(call->request.headers.empty());
    EXPECT_FALSE(call->custom_protocol_ipc_blocked);
    EXPECT_TRUE(std::get<boost::json::value>(call->request.body).is_null());  // null is a payload like any other
  }
}

struct PostedFailureCase {
  std::string text;
  std::string message;
};

class PostedMessageFailure : public ::testing::TestWithParam<PostedFailureCase> {};

TEST_P(PostedMessageFailure, NamesWhatIsWrong) {
  auto call = parse_posted_message(GetParam().text);
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error(), GetParam().message);
}

// With several members missing, cmd is named first, as the {} row shows. Type errors quote the
// offending value and the expected type.
INSTANTIATE_TEST_SUITE_P(
    Members, PostedMessageFailure,
    ::testing::Values(
        PostedFailureCase{R"({"callback":1,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})", "missing field `cmd`"},
        PostedFailureCase{R"({"cmd":"c","error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})", "missing field `callback`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})", "missing field `error`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"__ORVIK_INVOKE_KEY__":"k"})", "missing field `payload`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{}})", "missing field `__ORVIK_INVOKE_KEY__`"},
        PostedFailureCase{R"({})", "missing field `cmd`"},
        PostedFailureCase{R"({"cmd":5,"callback":1,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: integer `5`, expected a string"},
        PostedFailureCase{R"({"cmd":"c","callback":-1,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid value: integer `-1`, expected u32"},
        PostedFailureCase{R"({"cmd":"c","callback":4294967296,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid value: integer `4294967296`, expected u32"},
        PostedFailureCase{R"({"cmd":"c","callback":1.5,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: floating point `1.5`, expected u32"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":"2","payload":{},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: string \"2\", expected u32"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":null})",
                    "invalid type: null, expected a string"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":[],"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: sequence, expected struct Options"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"customProtocolIpcBlocked":1},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: integer `1`, expected a boolean"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":[]},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: sequence, expected a map"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"a":1}},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid type: integer `1`, expected a string"},
        PostedFailureCase{R"([1,2])", "invalid type: sequence, expected struct Message"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":8e2147483647,"__ORVIK_INVOKE_KEY__":"k"})",
                    "number out of range at line 1 column 57"}),
    [](const auto& case_info) { return testing_support::case_name(case_info.index, case_info.param.message); });

// Names must be non-empty, without spaces or non-ASCII bytes. Values refuse a line break, NUL or
// DEL. The error quotes name and value verbatim, and the NUL row needs an explicit length of 27.
INSTANTIATE_TEST_SUITE_P(
    Headers, PostedMessageFailure,
    ::testing::Values(
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"bad name":"v"}},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid header `bad name` `v`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"":"v"}},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid header `` `v`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"X-A":"line\nbreak"}},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid header `X-A` `line\nbreak`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"X-A":"nul\u0000"}},"__ORVIK_INVOKE_KEY__":"k"})",
                    std::string("invalid header `X-A` `nul\0`", 27)},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"X-A":"del\u007f"}},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid header `X-A` `del\x7f`"},
        PostedFailureCase{R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"Caf\u00e9":"v"}},"__ORVIK_INVOKE_KEY__":"k"})",
                    "invalid header `Caf\xc3\xa9` `v`"}),
    [](const auto& case_info) { return testing_support::case_name(case_info.index, case_info.param.message); });

TEST(PostedMessage, HeaderValuesMayHoldNonAsciiText) {
  auto call = parse_posted_message(
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"options":{"headers":{"X-Name":"Zoë"}},"__ORVIK_INVOKE_KEY__":"k"})");
  ASSERT_TRUE(call) << call.error();
  // Unlike names, values may hold non-ASCII text, and they keep it unchanged.
  EXPECT_THAT(call->request.headers, ElementsAre(Pair("X-Name", "Zoë")));
}

TEST(PostedMessage, HostileTextsAreRejectedCleanly) {
  // Each text must fail with a non-empty message: empty input, no JSON, deep nesting (also inside
  // the payload), a NUL or invalid byte in a string, or trailing text after the object.
  const std::vector<std::string> texts = {
      "",
      "not json",
      std::string(100000, '[') + std::string(100000, ']'),
      R"({"cmd":"c","callback":1,"error":2,"__ORVIK_INVOKE_KEY__":"k","payload":)" + std::string(300, '[') +
          std::string(300, ']') + "}",
      std::string("{\"cmd\":\"c\0\"}", 12),
      "{\"cmd\":\"\xff\"}",
      R"({"cmd":"c","callback":1,"error":2,"payload":{},"__ORVIK_INVOKE_KEY__":"k"} trailing)",
  };
  for (const auto& text : texts) {
    auto call = parse_posted_message(text);
    EXPECT_FALSE(call) << text.substr(0, 40);
    // The guard keeps `error()` from being read on a call that unexpectedly succeeded.
    if (!call) {
      EXPECT_FALSE(call.error().empty());
    }
  }
}

TEST(PostedMessage, FailureScriptLogsTheMessageAsAJsonString) {
  // The message becomes a JSON string literal: quotes and the newline are escaped, while the
  // closing script tag stays as plain text.
  EXPECT_EQ(posted_message_failure_script("missing field `cmd`"), R"(console.error("missing field `cmd`"))");
  EXPECT_EQ(posted_message_failure_script("invalid header `a\"b` `x\ny`</script>"),
            R"(console.error("invalid header `a\"b` `x\ny`</script>"))");
}

TEST(PostedMessage, ReceivingBuildsTheCallWithTheFramesAddressAsOrigin) {
  // The frame's full address, path, query and fragment included, becomes the origin unchanged.
  auto outcome = receive_posted_message(std::string(full_message), "https://korvantarivo.co.tz/app/page?src=desktop#top");
  ASSERT_TRUE(std::holds_alternative<PostedCall>(outcome));
  const auto& ready = std::get<PostedCall>(outcome);
  EXPECT_TRUE(ready.custom_protocol_ipc_blocked);
  EXPECT_EQ(ready.request.command, "plugin:window|title");
  EXPECT_EQ(ready.request.callback, 3U);
  EXPECT_EQ(ready.request.error, 4294967295U);
  EXPECT_EQ(ready.request.invoke_key, "the-key");
  EXPECT_EQ(ready.request.origin_url.buffer(), "https://korvantarivo.co.tz/app/page?src=desktop#top");
  EXPECT_EQ(std::get<boost::json::value>(ready.request.body), boost::json::parse(R"({"label":"main","n":[1,2]})"));
  EXPECT_THAT(ready.request.headers, ElementsAre(Pair("X-One", "1"), Pair("x-two", "two words\tand tab")));
}

TEST(PostedMessage, ReceivingABadMessageGivesTheConsoleScriptAndAnUnaddressedOneIsIgnored) {
  // A message without cmd is rejected with the console script naming that missing member.
  auto rejected = receive_posted_message(R"({"callback":1})", "http://orvik.localhost/");
  ASSERT_TRUE(std::holds_alternative<PostedMessageRejected>(rejected));
  EXPECT_EQ(std::get<PostedMessageRejected>(rejected).script, R"(console.error("missing field `cmd`"))");

  // An empty, "null", relative or host-less address makes even a valid message ignored rather than
  // rejected.
  for (const std::string document_url : {"", "null", "/relative/path", "http://"}) {
    auto ignored = receive_posted_message(std::string(full_message), document_url);
    EXPECT_TRUE(std::holds_alternative<PostedMessageIgnored>(ignored)) << document_url;
  }
}

}  // namespace
}  // namespace orvik::bridge
