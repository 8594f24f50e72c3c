// Local content in the real engine: the loading page under its per-response policy, its
// forward to the live platform, and inline code without hash or nonce refused.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

TEST_F(EngineTest, LoadingPageRendersUnderItsPolicyAndReplacesItselfWithTheLiveAddress) {
  // The page forwards at once, and now and then the engine draws nothing more of it once the
  // forward has started: the window then keeps a blank frame (white, or none at all) however long
  // it waits, whatever the machine's load. Such a start is tried again with a new client, a few
  // times; a policy that refuses the style fails every time.
  constexpr int attempts = 3;
  std::optional<WindowInfo> window;
  std::uint32_t pixel = 0;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    // The live page is held back until the loading page has been looked at.
    server_.reset();  // a held answer of an earlier start goes unanswered
    server_ = std::make_unique<TestServer>(ORVIK_ENGINE_TEST_PORT);
    server_->serve(live_target(), {.body = "<!DOCTYPE html><title>live</title>"
                                           "<script>console.log('LIVE-HISTORY ' + history.length)</script>",
                                   .held = true});
    auto& client = start_client(ORVIK_ENGINE_CLIENT_LOCAL);
    window = display_->wait_for_window(window_title, 30s);
    ASSERT_TRUE(window) << client.error_output();

    // The inline script ran (admitted by its hash): the forward reaches the server.
    ASSERT_TRUE(server_->wait_for_request("GET /?src=desktop HTTP/1.1", 30s)) << client.error_output();
    // The style ran (admitted by its nonce): the page's dark background, not the engine's white.
    // The loading page stays until the live page is released, so a loaded machine gets a long
    // wait to paint it.
    if (display_->wait_for_pixel(window->id, 4, 4, 0x050914u, 20s)) break;
    pixel = display_->pixel(window->id, 4, 4);
    if (attempt == attempts) FAIL() << std::hex << "pixel is " << pixel << " after " << attempts << " starts";
    close_and_wait(*window);
  }
  server_->release(live_target());
  auto& client = *client_;

  // The forward replaced the history entry: the live page is the only one, so going back does
  // not return to the loading page.
  EXPECT_TRUE(client.wait_for_output("LIVE-HISTORY 1", 30s)) << client.error_output();
  EXPECT_EQ(client.error_output().find("Refused"), std::string::npos) << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EngineTest, LocalInlineScriptWithoutHashOrNonceIsRefused) {
  auto window = open_local_page("policy-test.html");
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("POLICY-TEST-DONE", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output("POLICY-TEST-HASHED-RAN", 1s));
  EXPECT_TRUE(client.wait_for_output("POLICY-TEST-DONE rgb(1, 2, 3)", 1s)) << client.error_output();
  EXPECT_EQ(client.error_output().find("POLICY-TEST-INJECTED-RAN"), std::string::npos);
  EXPECT_NE(client.error_output().find("Refused to execute"), std::string::npos) << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
