// The offline page: shown in place of the engine's error text while the platform cannot be
// reached, given the error as text only, left behind by itself once the platform answers, and
// never shown for a page the platform itself sends.

#include <cctype>

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

constexpr const char* offline_line = "Korvanta Rivo cannot be reached: ";

// Every byte but ASCII letters and digits as %XX, as a fragment parameter.
std::string percent_encoded(std::string_view text) {
  std::string encoded;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) {
      encoded += static_cast<char>(c);
    } else {
      constexpr const char* digits = "0123456789ABCDEF";
      encoded += '%';
      encoded += digits[c >> 4];
      encoded += digits[c & 15];
    }
  }
  return encoded;
}

TEST_F(EngineTest, PlatformDownShowsTheOfflinePageAndTheNextRetryReachesItWithHistoryLengthOne) {
  server_.reset();  // nothing listens on the platform's port
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  // The offline page, with the engine's own text in small print.
  ASSERT_TRUE(client.wait_for_output(std::string(offline_line) + "Could not connect to 127.0.0.1", 30s))
      << client.output() << client.error_output();

  server_ = std::make_unique<TestServer>(ORVIK_ENGINE_TEST_PORT);
  server_->serve(live_target(), {.body = "<!DOCTYPE html><title>live</title><p>live platform</p>"
                                         "<script>console.log('PLATFORM-LOADED history=' + history.length)</script>"});
  // No one touches anything: a retry reaches the platform, and the offline page is not in the
  // history behind it.
  EXPECT_TRUE(client.wait_for_output("PLATFORM-LOADED history=1", 30s)) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0) << client.error_output();
}

TEST_F(EngineTest, ClosingTheWindowWhileRetriesArePendingEndsTheProcessWithZero) {
  server_.reset();
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  ASSERT_TRUE(client.wait_for_output(offline_line, 30s)) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0) << client.error_output();
}

TEST_F(EngineTest, AnHttpErrorPageOfThePlatformIsShownAsItIs) {
  server_->serve(live_target(), {.status = 503,
                                 .body = "<!DOCTYPE html><title>maintenance</title><p>Back soon</p>"
                                         "<script>console.log('PLATFORM-503-PAGE')</script>"});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_TRUE(client.wait_for_output("PLATFORM-503-PAGE", 30s)) << client.output();
  EXPECT_EQ(client.output().find(offline_line), std::string::npos) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0) << client.error_output();
}

TEST_F(EngineTest, TheOfflinePageShowsMarkupInTheErrorTextAsText) {
  // Markup in the error text: were it parsed, the element's text would lose the tags. Only the
  // client puts text there, here as its first page.
  const std::string error = "<b>bold</b><script>console.log('MARKUP-RAN')</script><img src=x>";
  auto window = open_local_page("offline.html#url=" + percent_encoded("http://127.0.0.1:1/") +
                                    "&error=" + percent_encoded(error) + "&retry=60",
                                ORVIK_ENGINE_CLIENT_REMOTE);
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(offline_line + error, 30s)) << client.output();
  EXPECT_EQ(client.output().find("MARKUP-RAN"), std::string::npos) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0) << client.error_output();
}

}  // namespace
}  // namespace orvik::engine_test
