// `ChannelRef` texts: what names a channel, and the failure text a command argument reports.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "bridge/channel_ref.hpp"
#include "bridge/command_arguments.hpp"

namespace orvik::bridge {
namespace {

// The accepted forms show that a leading plus sign and leading zeros are taken, and that
// 4294967295, the largest 32-bit unsigned value, still parses. channel_ref_text writes back only
// the plain decimal form, so "__CHANNEL__:+7" and "__CHANNEL__:007" both come back as the same id,
// 7.
TEST(ChannelRef, NamesTheChannelByItsDecimalId) {
  const std::pair<const char*, CallbackId> cases[] = {
      {"__CHANNEL__:42", 42},
      {"__CHANNEL__:+7", 7},
      {"__CHANNEL__:0", 0},
      {"__CHANNEL__:007", 7},
      {"__CHANNEL__:4294967295", 4294967295u},
  };
  for (const auto& [text, id] : cases) {
    SCOPED_TRACE(text);
    auto parsed = parse_channel_ref(text);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(*parsed, id);
  }
  EXPECT_EQ(channel_ref_text(42), "__CHANNEL__:42");
}

// Every refused text gets one message with the received text quoted between backticks. The refused
// forms include a minus sign, 4294967296 (one past the 32-bit limit), a bare plus, a trailing
// letter, a leading space, a lowercase prefix and a prefix without underscores.
TEST(ChannelRef, RefusesAnythingElseNamingTheReceivedText) {
  const char* cases[] = {"__CHANNEL__:", "__CHANNEL__:-1", "__CHANNEL__:4294967296", "CHANNEL:7", "__CHANNEL__:+",
                         "__CHANNEL__:7a", "__CHANNEL__: 7", "__channel__:7", "", "__CHANNEL__:99999999999999999999"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    auto parsed = parse_channel_ref(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error(),
              "invalid channel value `" + std::string(text) + "`, expected a string in the `__CHANNEL__:ID` format");
  }
}

// The argument wrapper puts the key and command name in front of the decoder's own text, so one
// failure reads as two joined messages.
TEST(ChannelRef, CommandArgumentFailuresAreWrappedInTheArgumentError) {
  const CallBody body = boost::json::parse(R"({"onEvent":"CHANNEL:7","other":5,"ok":"__CHANNEL__:9","none":null})");
  const CommandArguments arguments("new", body);
  auto bad = arguments.required("onEvent", decode_channel_ref);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            "invalid args `onEvent` for command `new`: invalid channel value `CHANNEL:7`, expected a string in the "
            "`__CHANNEL__:ID` format");
  // A value that is not a string fails with a type message, not the channel format message, so
  // decode_channel_ref checks the JSON kind before it parses the text.
  auto not_text = arguments.required("other", decode_channel_ref);
  ASSERT_FALSE(not_text);
  EXPECT_EQ(not_text.error(), "invalid args `other` for command `new`: invalid type: integer `5`, expected a string");
  auto ok = arguments.required("ok", decode_channel_ref);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(*ok, 9u);
  // A null where an optional channel is expected means no channel.
  auto none = arguments.optional("none", decode_channel_ref);
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none->has_value());
}

}  // namespace
}  // namespace orvik::bridge
