/*
 * Checks how a request sent over the custom IPC scheme becomes a call. `parse_ipc_request` checks
 * the content type, invoke key, origin, callback id and error id, then reads the body, and reports
 * only the first failure in that order. `handle_ipc_request` answers OPTIONS preflights itself. It
 * rejects other methods, and a missing web view, with plain-text responses, and only then parses.
 * `ipc_reply_response` turns a `CallReply` into the HTTP answer, and `make_scheme_responder` wraps
 * a send function so only the first reply is sent. Every case starts from `valid_request` and
 * changes only what it tests.
 */
#include "bridge/ipc_scheme.hpp"

#include <functional>
#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/text.hpp"

namespace orvik::bridge {
namespace {

using web::HttpHeaders;
using web::HttpRequest;
using web::HttpResponse;
using ::testing::ElementsAre;
using ::testing::Pair;

// Overwrites the first header whose name matches exactly (case-sensitive) and stops there, or
// appends a new one. An override therefore keeps the baseline's header order and adds no
// duplicate.
void set_header(web::HttpRequest& request, const std::string& name, const std::string& value) {
  for (auto& [key, existing] : request.headers) {
    if (key == name) {
      existing = value;
      return;
    }
  }
  request.headers.emplace_back(name, value);
}

// Removes every header with exactly this name; a header whose name differs only in case stays.
void remove_header(web::HttpRequest& request, const std::string& name) {
  std::erase_if(request.headers, [&](const auto& header) { return header.first == name; });
}

// A request as the page's invocation script sends it.
web::HttpRequest valid_request() {
  web::HttpRequest request;
  request.method = "POST";
  // The path is percent-encoded; the parser is expected to decode it to plugin:window|title.
  request.uri = "ipc://localhost/plugin%3Awindow%7Ctitle";
  // X-Extra is read by no check, yet it must come through in the call's headers.
  request.headers = {{"Content-Type", "application/json"},
                     {"Orvik-Callback", "11"},
                     {"Orvik-Error", "12"},
                     {"Orvik-Invoke-Key", "key-of-this-process"},
                     {"Origin", "http://orvik.localhost"},
                     {"X-Extra", "kept"}};
  // The JSON body is compared as a parsed value below, so its formatting is free.
  request.body = R"({"label":"main"})";
  return request;
}

TEST(IpcSchemeParse, AValidRequestBecomesACall) {
  const web::HttpRequest request = valid_request();
  auto call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->command, "plugin:window|title");
  EXPECT_EQ(call->callback, 11U);
  EXPECT_EQ(call->error, 12U);
  EXPECT_EQ(call->invoke_key, "key-of-this-process");
  EXPECT_EQ(call->origin_url.buffer(), "http://orvik.localhost/");  // as a browser reads it
  // Compared as parsed JSON values, so whitespace or member spacing in the text would not matter.
  EXPECT_EQ(std::get<boost::json::value>(call->body), boost::json::parse(R"({"label":"main"})"));
  EXPECT_EQ(call->headers, request.headers);  // all request headers, the extra one too
  ASSERT_TRUE(call->payload_text.text);  // kept for commands that refuse a key given twice
  EXPECT_EQ(*call->payload_text.text, request.body);
  // For a body read through this scheme the member name stays empty while the text holds the whole
  // body.
  EXPECT_EQ(call->payload_text.member, "");
}

// One failure row. The name becomes the test's suffix, change mutates the valid baseline, and
// message is the exact error text expected.
struct FailureCase {
  std::string name;
  std::function<void(web::HttpRequest&)> change;
  std::string message;
};

class IpcSchemeParseFailure : public ::testing::TestWithParam<FailureCase> {};

// Since each row starts from the valid request, the only faults present are the ones the row adds.
// Rows that add two faults pin which check runs first.
TEST_P(IpcSchemeParseFailure, EndsWithTheFirstFailureInOrder) {
  web::HttpRequest request = valid_request();
  GetParam().change(request);
  auto call = parse_ipc_request(request);
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error(), GetParam().message);
}

// Row builders. `all` applies its changes left to right through a comma fold, so a later change
// can undo an earlier one.
auto with(const std::string& name, const std::string& value) {
  return [=](web::HttpRequest& request) { set_header(request, name, value); };
}
auto without(const std::string& name) {
  return [=](web::HttpRequest& request) { remove_header(request, name); };
}
template <class... Changes>
auto all(Changes... changes) {
  return [=](web::HttpRequest& request) { (changes(request), ...); };
}

// Shared text for every callback id that fails as a number: a sign, a letter, an empty value, a
// leading space, or a value above the u32 range.
const std::string not_numeric_callback = "Orvik callback header value must be a numeric string";

// The final lambda uses each row's name as the test name, so the names must be distinct and usable
// as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, IpcSchemeParseFailure,
    ::testing::Values(
        // The content type is read before any other header.
        FailureCase{"unparsable_content_type_first",
                    all(with("Content-Type", "not a media type"), without("Orvik-Invoke-Key"), without("Origin")),
                    "unknown content type"},
        FailureCase{"content_type_without_subtype", with("Content-Type", "application/"), "unknown content type"},
        // The key is checked before the origin.
        FailureCase{"missing_key_and_origin", all(without("Orvik-Invoke-Key"), without("Origin")),
                    "missing Orvik-Invoke-Key header"},
        FailureCase{"key_with_control_byte", with("Orvik-Invoke-Key", "ab\x01"),
                    "Orvik invoke key header value must be a string"},
        FailureCase{"key_with_non_ascii_byte", with("Orvik-Invoke-Key", "ab\xc3\xa9"),
                    "Orvik invoke key header value must be a string"},
        FailureCase{"missing_origin", without("Origin"), "missing Origin header"},
        FailureCase{"origin_with_delete_byte", with("Origin", "http://a\x7f"), "Origin header value must be a string"},
        FailureCase{"opaque_origin", with("Origin", "null"), "Origin header is not a valid URL"},
        FailureCase{"origin_without_scheme", with("Origin", "//orvik.localhost"), "Origin header is not a valid URL"},
        FailureCase{"origin_web_scheme_without_host", with("Origin", "http://"), "Origin header is not a valid URL"},
        FailureCase{"origin_port_out_of_range", with("Origin", "http://orvik.localhost:65536"),
                    "Origin header is not a valid URL"},
        FailureCase{"missing_callback", without("Orvik-Callback"), "missing Orvik-Callback header"},
        FailureCase{"callback_with_newline", with("Orvik-Callback", "1\n"),
                    "Orvik callback header value must be a string"},
        FailureCase{"negative_callback", with("Orvik-Callback", "-7"), not_numeric_callback},
        FailureCase{"callback_with_letter", with("Orvik-Callback", "7a"), not_numeric_callback},
        FailureCase{"callback_above_u32", with("Orvik-Callback", "4294967296"), not_numeric_callback},
        FailureCase{"callback_far_above_u32", with("Orvik-Callback", "99999999999999999999999"), not_numeric_callback},
        FailureCase{"empty_callback", with("Orvik-Callback", ""), not_numeric_callback},
        FailureCase{"lone_plus_callback", with("Orvik-Callback", "+"), not_numeric_callback},
        FailureCase{"callback_with_space", with("Orvik-Callback", " 7"), not_numeric_callback},
        // The callback id is checked before the error id.
        FailureCase{"missing_both_ids", all(without("Orvik-Callback"), without("Orvik-Error")),
                    "missing Orvik-Callback header"},
        FailureCase{"missing_error", without("Orvik-Error"), "missing Orvik-Error header"},
        FailureCase{"error_with_control_byte", with("Orvik-Error", "\x01"), "Orvik error header value must be a string"},
        FailureCase{"error_not_numeric", with("Orvik-Error", "1.5"), "Orvik error header value must be a numeric string"},
        // The body comes last: a bad body with a bad header reports the header.
        FailureCase{"bad_body_and_missing_error",
                    all(without("Orvik-Error"), [](web::HttpRequest& r) { r.body = "{"; }), "missing Orvik-Error header"},
        FailureCase{"other_content_type", with("Content-Type", "text/html"), "content type text/html is not implemented"},
        // Parameters take part in the comparison.
        FailureCase{"json_with_charset", with("Content-Type", "application/json; charset=utf-8"),
                    "content type application/json;charset=utf-8 is not implemented"},
        FailureCase{"octet_stream_with_parameter", with("Content-Type", "application/octet-stream; x=1"),
                    "content type application/octet-stream;x=1 is not implemented"},
        FailureCase{"json_syntax_error", [](web::HttpRequest& r) { r.body = R"({"a":1,})"; },
                    "syntax error at line 1 column 8"},
        FailureCase{"json_incomplete", [](web::HttpRequest& r) { r.body = "[1,\n2"; }, "incomplete JSON at line 2 column 2"},
        // A number no double holds would come back out as a text that is no JSON.
        FailureCase{"json_number_out_of_range", [](web::HttpRequest& r) { r.body = "{\"a\": [1, -1e999]}"; },
                    "number out of range at line 1 column 17"},
        FailureCase{"json_extra_value", [](web::HttpRequest& r) { r.body = "{} {}"; }, "extra data at line 1 column 4"}),
    [](const auto& test_info) { return test_info.param.name; });

// A leading plus and leading zeros are accepted, and 4294967295 (2^32 - 1) is the largest id. The
// failure table shows that 4294967296 and a lone plus are refused.
TEST(IpcSchemeParse, CallbackIdsAcceptAPlusSignLeadingZerosAndTheLargestU32) {
  web::HttpRequest request = valid_request();
  set_header(request, "Orvik-Callback", "+7");
  set_header(request, "Orvik-Error", "4294967295");
  auto call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->callback, 7U);
  EXPECT_EQ(call->error, 4294967295U);

  // The same request is reused, so only the callback changes. "007" reads as 7, not as octal.
  set_header(request, "Orvik-Callback", "007");
  call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->callback, 7U);
}

TEST(IpcSchemeParse, HeaderNamesAreFoundWithoutRegardToCase) {
  web::HttpRequest request = valid_request();
  // Only the names are lowercased and the values stay intact, so a successful parse shows that
  // header lookups ignore case.
  for (auto& [name, value] : request.headers) name = ascii_lowercase(name);
  auto call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->callback, 11U);
}

TEST(IpcSchemeParse, CommandNameIsTheDecodedPathWithoutItsFirstSlash) {
  struct Case {
    std::string uri;
    std::string command;
  };
  // Only one leading slash is removed, so "//twice" keeps one. A URI without a path, a slash only
  // in the query, or a text that is no URL all give an empty command, not an error.
  const std::vector<Case> cases = {
      {"ipc://localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},
      {"http://ipc.localhost/plugin%3Awindow%7Ctitle", "plugin:window|title"},  // windows address form
      {"https://ipc.localhost/plugin%3Awindow%7Ctitle?x=1#f", "plugin:window|title"},
      {"ipc://localhost/a/b", "a/b"},
      {"ipc://localhost//twice", "/twice"},
      {"ipc://localhost/bad%FFbyte", "bad\xEF\xBF\xBD" "byte"},
      {"ipc://localhost/nul%00byte", std::string("nul\0byte", 8)},
      {"ipc://localhost", ""},
      {"ipc://localhost?q=/x", ""},
      {"not an address", ""},
  };
  // An undecodable escape or an encoded NUL still yields a command; the NUL case is built with an
  // explicit length so it survives in the string.
  for (const auto& [uri, command] : cases) {
    web::HttpRequest request = valid_request();
    request.uri = uri;
    auto call = parse_ipc_request(request);
    ASSERT_TRUE(call) << uri << ": " << call.error();
    EXPECT_EQ(call->command, command) << uri;
  }
}

TEST(IpcSchemeParse, BodyFollowsTheContentType) {
  web::HttpRequest request = valid_request();

  request.body.clear();  // JSON without a body is an empty object
  auto call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(std::get<boost::json::value>(call->body), boost::json::object());

  set_header(request, "Content-Type", "APPLICATION/Json");  // type and subtype ignore case
  request.body = "[1, 2]";
  call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(std::get<boost::json::value>(call->body), boost::json::parse("[1,2]"));

  // Eleven bytes with a leading NUL and a 0xFF byte, built with an explicit length so the NUL does
  // not end the string. Octet-stream must pass them through untouched.
  const std::string raw("\x00\xff{not json", 11);
  request.body = raw;
  set_header(request, "Content-Type", "application/octet-stream");
  call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(std::get<RawBytes>(call->body).bytes, raw);

  // Without a content type, or with one that is no header text, the body is raw bytes.
  remove_header(request, "Content-Type");
  // With no Content-Type at all, parsing still succeeds and the body stays raw.
  call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(std::get<RawBytes>(call->body).bytes, raw);
  // A non-ASCII byte makes the type unreadable as header text. That falls back to raw bytes rather
  // than failing, unlike the unparsable ASCII type in the failure table.
  set_header(request, "Content-Type", "application/json\xc3\xa9");
  call = parse_ipc_request(request);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(std::get<RawBytes>(call->body).bytes, raw);
}

TEST(IpcSchemeParse, HostileJsonBodiesAreRejectedCleanly) {
  web::HttpRequest request = valid_request();
  const std::vector<std::string> bodies = {
      std::string(100000, '[') + std::string(100000, ']'),  // nesting far beyond the depth limit
      "\"\xff\xfe\"",                                        // a string that is not UTF-8
      std::string("{\"a\":\0}", 7),                          // a NUL byte between tokens
      std::string("\"a\0b\"", 5),                            // a raw NUL byte inside a string
      "\xef\xbb\xbf{}",                                      // a byte order mark
  };
  // Only failure is checked here, not the message; `substr` keeps the log line short for the
  // 200000-byte body.
  for (const auto& body : bodies) {
    request.body = body;
    auto call = parse_ipc_request(request);
    EXPECT_FALSE(call) << body.substr(0, 20);
  }
  request.body = std::string(256, '[') + std::string(256, ']');  // the deepest nesting accepted
  EXPECT_TRUE(parse_ipc_request(request));
  // One level past 256 must fail with a message starting "too deep", which pins the exact limit.
  request.body = std::string(257, '[') + std::string(257, ']');
  auto call = parse_ipc_request(request);
  ASSERT_FALSE(call);
  EXPECT_THAT(call.error(), ::testing::StartsWith("too deep"));
}

TEST(IpcSchemeHandler, PreflightIsAnsweredWithPermissiveHeaders) {
  web::HttpRequest request;
  request.method = "OPTIONS";
  request.uri = "ipc://localhost/plugin%3Awindow%7Ctitle";
  // The second argument says whether the web view exists; a preflight carries no body or extra
  // headers.
  const auto outcome = handle_ipc_request(request, true);
  const auto& response = std::get<web::HttpResponse>(outcome);
  EXPECT_EQ(response.status, 200);
  EXPECT_TRUE(response.body.empty());
  // `ElementsAre` checks order as well as content: allowed headers, allowed origin, then the
  // exposed reply-kind header.
  EXPECT_THAT(response.headers, ElementsAre(Pair("Access-Control-Allow-Headers", "*"),
                                            Pair("Access-Control-Allow-Origin", "*"),
                                            Pair("Access-Control-Expose-Headers", "Orvik-Response")));
}

TEST(IpcSchemeHandler, ImmediateFailuresArePlainTextWithCorsHeadersLast) {
  struct Case {
    std::string method;
    bool webview_exists;
    std::function<void(web::HttpRequest&)> change;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"GET", true, [](web::HttpRequest&) {}, 405, "only POST and OPTIONS are allowed"},
      {"post", true, [](web::HttpRequest&) {}, 405, "only POST and OPTIONS are allowed"},  // methods are case-sensitive
      {"PUT", false, [](web::HttpRequest&) {}, 405, "only POST and OPTIONS are allowed"},
      {"POST", false, [](web::HttpRequest&) {}, 500, "failed to acquire webview reference"},
      // The web view is looked up before the request is parsed.
      {"POST", false, without("Origin"), 500, "failed to acquire webview reference"},
      {"POST", true, with("Origin", "null"), 500, "Origin header is not a valid URL"},
  };
  // Each immediate failure, whatever its status, carries text/plain first and then the same two
  // CORS headers.
  for (const auto& test : cases) {
    web::HttpRequest request = valid_request();
    request.method = test.method;
    test.change(request);
    // Passing false makes the web view lookup fail. In the row where Origin is also missing, the
    // result shows that the lookup runs before parsing.
    const auto outcome = handle_ipc_request(request, test.webview_exists);
    ASSERT_TRUE(std::holds_alternative<web::HttpResponse>(outcome)) << test.method << " " << test.body;
    const auto& response = std::get<web::HttpResponse>(outcome);
    EXPECT_EQ(response.status, test.status);
    EXPECT_EQ(response.body, test.body);
    EXPECT_THAT(response.headers,
                ElementsAre(Pair("Content-Type", "text/plain"), Pair("Access-Control-Allow-Origin", "*"),
                            Pair("Access-Control-Expose-Headers", "Orvik-Response")));
  }
}

TEST(IpcSchemeHandler, AValidPostBecomesACall) {
  // With a web view and a valid POST, the outcome is the parsed call rather than a response.
  const auto outcome = handle_ipc_request(valid_request(), true);
  ASSERT_TRUE(std::holds_alternative<CallRequest>(outcome));
  EXPECT_EQ(std::get<CallRequest>(outcome).command, "plugin:window|title");
}

TEST(IpcReplyResponse, CarriesTheReplyKindBodyAndContentType) {
  struct Case {
    CallReply reply;
    std::string kind;
    std::string content_type;
    std::string body;
  };
  // An error given as a message is serialised as a JSON string, a structured error keeps its JSON,
  // and ok bytes switch the content type to octet-stream and pass through as they are.
  const std::vector<Case> cases = {
      {CallReply::ok_json(R"({"a":[1,2]})"), "ok", "application/json", R"({"a":[1,2]})"},
      {CallReply::ok_bytes(std::string("\x00\x01\xff", 3)), "ok", "application/octet-stream", std::string("\x00\x01\xff", 3)},
      {CallReply::error("Command plugin:window|title not allowed by ACL"), "error", "application/json",
       R"("Command plugin:window|title not allowed by ACL")"},
      {CallReply{CallReply::Error{boost::json::parse(R"({"code":3})")}}, "error", "application/json", R"({"code":3})"},
  };
  // Errors also get status 200; ok versus error is told only by the Orvik-Response header, which
  // is why that header is exposed to the page.
  for (const auto& test : cases) {
    const web::HttpResponse response = ipc_reply_response(test.reply);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, test.body);
    EXPECT_THAT(response.headers,
                ElementsAre(Pair("Orvik-Response", test.kind), Pair("Content-Type", test.content_type),
                            Pair("Access-Control-Allow-Origin", "*"),
                            Pair("Access-Control-Expose-Headers", "Orvik-Response")));
  }
}

TEST(IpcSchemeResponder, SendsTheFirstReplyOnlyAndNothingWhenDropped) {
  std::vector<web::HttpResponse> sent;
  // The send function appends to `sent`, captured by reference, so `sent` must outlive both
  // responders.
  auto responder = make_scheme_responder([&](web::HttpResponse response) { sent.push_back(std::move(response)); });
  responder->reply(CallReply::ok_json("1"));
  // The second reply is swallowed, leaving one response with body "1".
  responder->reply(CallReply::ok_json("2"));
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].body, "1");

  auto dropped = make_scheme_responder([&](web::HttpResponse response) { sent.push_back(std::move(response)); });
  // After `drop`, a reply sends nothing, so the count stays at one.
  dropped->drop();
  dropped->reply(CallReply::ok_json("3"));
  EXPECT_EQ(sent.size(), 1U);
}

}  // namespace
}  // namespace orvik::bridge
