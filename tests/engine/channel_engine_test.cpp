// Channels in the real engine: a test family streams messages through a page's `Channel`;
// large messages are parked and fetched, small ones written into their scripts, and the page
// delivers them in index order. A local page fetches by posting (its policy keeps it off the
// bridge scheme); the live page fetches over the bridge scheme, where bytes arrive as a buffer.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

class ChannelEngineTest : public EngineTest {
 protected:
  // Opens `page` in window `main`: a local page through the live address, or the page itself
  // as the live platform.
  ClientProcess& open(const std::string& page, bool local) {
    if (local) {
      window_ = open_local_page(page, ORVIK_ENGINE_CLIENT_CHANNELS);
    } else {
      server_->serve(live_target(), {.body = page_file(page)});
      start_client(ORVIK_ENGINE_CLIENT_CHANNELS);
      window_ = display_->wait_for_window(window_title, 30s);
    }
    EXPECT_TRUE(window_) << client_->error_output();
    return *client_;
  }

  std::optional<WindowInfo> window_;
};

constexpr const char* large_first = R"(CHANNEL-LARGE-FIRST {"arrivals":[1,"end2",0],"delivered":["string 19998","string 5"]})";

TEST_F(ChannelEngineTest, LocalPageDeliversFetchedAndDirectMessagesInIndexOrder) {
  auto& client = open("channel-order.html", true);
  ASSERT_TRUE(window_);
  ASSERT_TRUE(client.wait_for_output("CHANNEL-EARLY-END", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(large_first, 1s)) << client.error_output();
  // The end notice waits for message 2; the posting road carries fetched bytes as numbers.
  EXPECT_TRUE(client.wait_for_output(
      R"(CHANNEL-EARLY-END {"arrivals":[0,1,"end3",2],"delivered":[0,"buffer 3","array 5000"]})", 1s))
      << client.error_output();
  EXPECT_EQ(close_and_wait(*window_), 0);
}

TEST_F(ChannelEngineTest, LivePageFetchesOverTheBridgeScheme) {
  auto& client = open("channel-order.html", false);
  ASSERT_TRUE(window_);
  ASSERT_TRUE(client.wait_for_output("CHANNEL-EARLY-END", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(large_first, 1s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(CHANNEL-EARLY-END {"arrivals":[0,1,"end3",2],"delivered":[0,"buffer 3","buffer 5000"]})", 1s))
      << client.error_output();
  EXPECT_EQ(client.error_output().find("IPC custom protocol failed"), std::string::npos);
  EXPECT_EQ(close_and_wait(*window_), 0);
}

// Load: 100,000 messages from four threads at once through one channel.
TEST_F(ChannelEngineTest, HundredThousandMessagesFromFourThreadsArriveOnceEachInOrder) {
  auto& client = open("channel-flood.html", true);
  ASSERT_TRUE(window_);
  ASSERT_TRUE(client.wait_for_output("CHANNEL-FLOOD-STATS", 100s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(CHANNEL-FLOOD {"delivered":100000,"wrong":0,"next":[25000,25000,25000,25000]})", 1s))
      << client.error_output();
  // The engine writes the page's console messages to standard error.
  const auto output = client.error_output();
  const auto stats = output.find("CHANNEL-FLOOD-STATS");
  RecordProperty("flood_stats", output.substr(stats, output.find('\n', stats) - stats));
  EXPECT_EQ(close_and_wait(*window_), 0);
}

}  // namespace
}  // namespace orvik::engine_test
