// Reading a family command's arguments from the payload, and the failure texts every family
// gives the page.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/parse.hpp>

#include "bridge/command_arguments.hpp"
#include "config/window_entry_parser.hpp"
#include "support/case_names.hpp"

namespace orvik::bridge {
namespace {

using json_reading::decode_bool;
using json_reading::decode_f64;
using json_reading::decode_i32;
using json_reading::decode_i64;
using json_reading::decode_json;
using json_reading::decode_string;
using json_reading::decode_u32;
using json_reading::decode_u64;
using json_reading::decode_u8;

// Parses the text with boost::json::parse, which throws on malformed JSON instead of failing an
// assertion, so every body written here must be valid JSON.
CallBody json_body(std::string_view text) { return boost::json::parse(text); }

// These helpers fix the wording used elsewhere. invalid_args_text takes the key before the
// command, while missing_key_message takes the command before the key, so the two orders differ.
TEST(CommandArgumentTexts, FixedForms) {
  EXPECT_EQ(invalid_args_text("x", "monitor_from_point", "boom"),
            "invalid args `x` for command `monitor_from_point`: boom");
  EXPECT_EQ(missing_key_message("monitor_from_point", "x"), "command monitor_from_point missing required key x");
  EXPECT_EQ(bytes_payload_message("emit", "event"),
            "command emit expected a value for key event but the IPC call used a bytes payload");
  EXPECT_EQ(runtime_error_text("failed to get monitor"), "runtime error: failed to get monitor");
}

TEST(CommandArguments, RequiredKeyPresentMissingOrOfWrongType) {
  const CallBody body = json_body(R"({"x": 10.5, "y": 3, "name": "a\"b", "flag": null})");
  const CommandArguments args("monitor_from_point", body);

  auto x = args.required("x", decode_f64);
  ASSERT_TRUE(x) << x.error();
  EXPECT_DOUBLE_EQ(*x, 10.5);
  auto y = args.required("y", decode_f64);  // an integer reads as a float
  ASSERT_TRUE(y) << y.error();
  EXPECT_DOUBLE_EQ(*y, 3.0);

  // The missing-key message is nested inside the invalid-args prefix, so the command name appears
  // twice in the final text.
  auto missing = args.required("z", decode_f64);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `z` for command `monitor_from_point`: command monitor_from_point missing required key z");

  // The string value is written back in its JSON-escaped form, inner quote included, rather than
  // as raw characters.
  auto wrong = args.required("name", decode_f64);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            R"(invalid args `name` for command `monitor_from_point`: invalid type: string "a\"b", expected f64)");

  // A required key holding null is a value of the wrong type, not a missing key.
  auto null_value = args.required("flag", decode_bool);
  ASSERT_FALSE(null_value);
  EXPECT_EQ(null_value.error(),
            "invalid args `flag` for command `monitor_from_point`: invalid type: null, expected a boolean");
}

// A key given twice is found in the text the payload was read from, only within the argument
// asked about, on both roads: the request body itself, or the "payload" member of a posted message.
TEST(CommandArguments, DuplicateKeysAreFoundWithinOneArgumentOfThePayloadText) {
  // Each case gives the raw text, the member that holds the arguments (empty meaning the top
  // level), and the first duplicate expected, or nullopt when none should be reported.
  struct Case {
    std::string text;
    std::string_view member;
    std::optional<std::string> duplicate;
  };
  // The cases trace the scope rule. A repeat counts at any depth inside "options", but keys
  // repeated across separate array elements do not count. A repeat outside "options", or under an
  // "options" that is not a top-level member, is ignored. With member "payload" the top-level
  // "options" is not looked at, and a "payload" holding an array has no "options" member.
  const std::vector<Case> cases = {
      {R"({"options":{"title":"a","title":"b"}})", "", "title"},
      {R"({"options":{"size":{"w":1,"w":2}}})", "", "w"},  // at any depth
      {R"({"options":{"list":[{"k":1},{"k":2}]}})", "", std::nullopt},  // one key per object
      {R"({"options":{"title":"a"},"other":{"x":1,"x":2}})", "", std::nullopt},  // another argument
      {R"({"other":{"options":{"x":1,"x":2}}})", "", std::nullopt},  // not the top-level member
      {R"({"cmd":"c","payload":{"options":{"x":1,"x":2}}})", "payload", "x"},
      {R"({"options":{"x":1,"x":2},"payload":{"options":{}}})", "payload", std::nullopt},
      {R"({"options":{"x":1},"options":{"y":2}})", "", "options"},  // the argument itself twice
      {R"({"payload":{"options":{},"options":{}}})", "payload", "options"},
      {R"({"payload":[{"options":{"x":1,"x":2}}]})", "payload", std::nullopt},
  };
  for (const auto& [text, member, duplicate] : cases) {
    // The parsed body is left empty, so any duplicate reported can only come from the kept payload
    // text.
    const CallBody body = boost::json::object();
    // CommandArguments is given the address of this PayloadText, so the PayloadText has to stay
    // alive for as long as args is used within the iteration.
    const PayloadText payload_text{std::make_shared<const std::string>(text), member};
    const CommandArguments args("create", body, &payload_text);
    EXPECT_EQ(args.first_duplicate_key("options"), duplicate) << text;
  }
  const CallBody body = boost::json::object();
  // Without a PayloadText pointer no text is kept, so no duplicate can be found for any key.
  EXPECT_EQ(CommandArguments("create", body).first_duplicate_key("options"), std::nullopt);  // no text kept
}

// An optional lookup yields a Result holding an optional: success with no value when the key is
// absent or null. A required lookup treats null as a type failure.
TEST(CommandArguments, OptionalKeyAbsentOrNullGivesNothing) {
  const CallBody body = json_body(R"({"label": "main", "empty": null, "number": 7})");
  const CommandArguments args("title", body);

  auto label = args.optional("label", decode_string);
  ASSERT_TRUE(label) << label.error();
  EXPECT_EQ(*label, std::optional<std::string>("main"));
  auto absent = args.optional("other", decode_string);
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_FALSE(absent->has_value());
  auto null_value = args.optional("empty", decode_string);
  ASSERT_TRUE(null_value) << null_value.error();
  EXPECT_FALSE(null_value->has_value());

  // A present key of the wrong type still fails, so optional relaxes only absence and null, never
  // the type check.
  auto wrong = args.optional("number", decode_string);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "invalid args `number` for command `title`: invalid type: integer `7`, expected a string");
}

// A raw-bytes body fails every lookup, optional ones included, with the bytes-payload message
// wrapped in the invalid-args prefix.
TEST(CommandArguments, BytesPayloadFailsEveryKey) {
  const CallBody body = RawBytes{"\x01\x02"};
  const CommandArguments args("emit", body);
  const std::string expected =
      "invalid args `event` for command `emit`: command emit expected a value for key event but the IPC call used a "
      "bytes payload";
  auto required = args.required("event", decode_string);
  ASSERT_FALSE(required);
  EXPECT_EQ(required.error(), expected);
  auto optional = args.optional("event", decode_string);
  ASSERT_FALSE(optional);
  EXPECT_EQ(optional.error(), expected);
}

// A payload that is not an object holds no keys.
TEST(CommandArguments, NonObjectPayloadHoldsNoKeys) {
  // For a body that is null, an array, a string or a number, optional lookups succeed empty and
  // required ones report a missing key, not a type mismatch of the whole body.
  for (const char* text : {"null", "[1, 2]", "\"label\"", "5"}) {
    SCOPED_TRACE(text);
    const CallBody body = json_body(text);
    const CommandArguments args("title", body);
    auto label = args.optional("label", decode_string);
    ASSERT_TRUE(label) << label.error();
    EXPECT_FALSE(label->has_value());
    auto x = args.required("x", decode_f64);
    ASSERT_FALSE(x);
    EXPECT_EQ(x.error(), "invalid args `x` for command `title`: command title missing required key x");
  }
}

// A family-specific decoder can wrap a standard one and return its own failure text, and the
// wrapper adds the same prefix it adds for built-in decoders.
TEST(CommandArguments, FamilyDecodersAndMessagesAreWrappedTheSameWay) {
  const CallBody body = json_body(R"({"event": "bad name!", "payload": {"a": [1, 2]}})");
  const CommandArguments args("listen", body);
  const auto event_name = [](const boost::json::value& value) -> Result<std::string> {
    auto text = decode_string(value);
    // A failed string decode falls through and is returned unchanged, so only a string that
    // decoded can be refused for holding a space.
    if (text && text->find(' ') != std::string::npos) return Failure{"Event name must not hold spaces."};
    return text;
  };
  auto event = args.required("event", event_name);
  ASSERT_FALSE(event);
  EXPECT_EQ(event.error(), "invalid args `event` for command `listen`: Event name must not hold spaces.");

  // decode_json yields the JSON value itself, so payload wraps an optional and **payload is the
  // value, compared structurally with a fresh parse.
  auto payload = args.optional("payload", decode_json);
  ASSERT_TRUE(payload) << payload.error();
  EXPECT_EQ(**payload, boost::json::parse(R"({"a": [1, 2]})"));

  // invalid wraps a message the caller gives for a key without running any decoder or looking at
  // the body.
  EXPECT_EQ(args.invalid("directory", "invalid value: 0, expected one of: 1, 2"),
            "invalid args `directory` for command `listen`: invalid value: 0, expected one of: 1, 2");
}

// A case names the JSON text, the decoder by its short name, and the exact failure text expected.
struct IntegerCase {
  const char* json;
  const char* decoder;
  const char* failure;  // nullptr: decodes
};

class IntegerDecoding : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerDecoding, RangeAndKind) {
  const IntegerCase& c = GetParam();
  const boost::json::value value = boost::json::parse(c.json);
  const std::string decoder = c.decoder;
  std::optional<std::string> failure;
  // take records only the error of a failed result and drops the value of a success, so this test
  // checks acceptance and messages, not decoded values.
  const auto take = [&](auto result) {
    if (!result) failure = result.error();
  };
  // The decoder name selects one of five calls, and every case below uses one of these five names.
  if (decoder == "u8") take(decode_u8(value));
  if (decoder == "u32") take(decode_u32(value));
  if (decoder == "u64") take(decode_u64(value));
  if (decoder == "i32") take(decode_i32(value));
  if (decoder == "i64") take(decode_i64(value));
  if (c.failure == nullptr) {
    EXPECT_FALSE(failure.has_value()) << *failure;
  } else {
    EXPECT_EQ(failure, std::optional<std::string>(c.failure));
  }
}

// The boundaries traced: 255 fits u8 but 256 does not; 4294967295 fits u32 but one more does not;
// -2147483648 is the smallest i32 and 2147483648 overflows it; 9223372036854775808 is one past the
// largest i64. Integer decoders refuse floats even when whole, as with 1.0, and describe arrays as
// a sequence and objects as a map.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerDecoding,
    ::testing::Values(IntegerCase{"255", "u8", nullptr}, IntegerCase{"256", "u8", "invalid value: integer `256`, expected u8"},
                      IntegerCase{"-1", "u32", "invalid value: integer `-1`, expected u32"},
                      IntegerCase{"4294967295", "u32", nullptr},
                      IntegerCase{"4294967296", "u32", "invalid value: integer `4294967296`, expected u32"},
                      IntegerCase{"18446744073709551615", "u64", nullptr},
                      IntegerCase{"1.5", "u32", "invalid type: floating point `1.5`, expected u32"},
                      IntegerCase{"1.0", "u32", "invalid type: floating point `1.0`, expected u32"},
                      IntegerCase{"true", "u32", "invalid type: boolean `true`, expected u32"},
                      IntegerCase{"-2147483648", "i32", nullptr},
                      IntegerCase{"2147483648", "i32", "invalid value: integer `2147483648`, expected i32"},
                      IntegerCase{"9223372036854775808", "i64",
                                  "invalid value: integer `9223372036854775808`, expected i64"},
                      IntegerCase{"[]", "i64", "invalid type: sequence, expected i64"},
                      IntegerCase{"{}", "i32", "invalid type: map, expected i32"}),
    [](const auto& case_info) {
      // Each instance is named from its index and a label made of the decoder and the JSON text;
      // the second case, for example, gets the label "u8 256".
      return testing_support::case_name(case_info.index, std::string(case_info.param.decoder) + " " + case_info.param.json);
    });

// Successful decodes keep the extremes exactly and pass non-ASCII UTF-8 text through unchanged.
// decode_bool refuses 0 rather than reading it as false, and decode_f64 refuses a numeric string.
TEST(CommandArgumentDecoders, ValuesComeThroughUnchanged) {
  EXPECT_EQ(*decode_u32(boost::json::parse("4294967295")), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(*decode_i32(boost::json::parse("-7")), -7);
  EXPECT_EQ(*decode_u64(boost::json::parse("18446744073709551615")), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(*decode_string(boost::json::parse(R"("ünï")")), "ünï");
  EXPECT_TRUE(*decode_bool(boost::json::parse("true")));
  EXPECT_EQ(decode_bool(boost::json::parse("0")).error(), "invalid type: integer `0`, expected a boolean");
  EXPECT_EQ(decode_f64(boost::json::parse("\"1\"")).error(), R"(invalid type: string "1", expected f64)");
}

// A command argument and a configured window entry describe a value in the same words, down to
// floats written out in full and control characters escaped.
TEST(CommandArgumentDecoders, DescribeValuesAsTheConfigurationDoes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"5e9", "invalid type: floating point `5000000000.0`, expected a string"},
      {"1e-7", "invalid type: floating point `0.0000001`, expected a string"},
      {R"("tab\there\u0001")", R"(invalid type: string "tab\there\u{1}", expected a boolean)"},
  };
  const CallBody body = json_body(R"({"a":5e9,"b":1e-7,"c":"tab\there\u0001"})");
  const CommandArguments args("set_title", body);
  // The same values read as command arguments must give the shared description after the
  // invalid-args prefix.
  EXPECT_EQ(args.required("a", decode_string).error(), "invalid args `a` for command `set_title`: " + cases[0].second);
  EXPECT_EQ(args.required("b", decode_string).error(), "invalid args `b` for command `set_title`: " + cases[1].second);
  EXPECT_EQ(args.required("c", decode_bool).error(), "invalid args `c` for command `set_title`: " + cases[2].second);
  for (const auto& [json, message] : cases) {
    // The field is chosen by the expected type: a message expecting a string goes to the title
    // field and one expecting a boolean to the center field, so the window entry parser meets the
    // same mismatch.
    const auto field = message.ends_with("a string") ? "title" : "center";
    EXPECT_EQ(config::parse_window_entry_text("{\"" + std::string(field) + "\":" + json + "}").error(), message) << json;
  }
}

}  // namespace
}  // namespace orvik::bridge
