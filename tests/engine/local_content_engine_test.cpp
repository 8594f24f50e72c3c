// Local content in the real engine: the loading page under its per-response policy, its
// forward to the live platform, and inline code without hash or nonce refused.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

TEST_F(EngineTest, LoadingPageRendersUnderItsPolicyAndReplacesItselfWithTheLiveAddress) {
  // The live page is held back until the loading page has been looked at.
  server_->serve(live_target(), {.body = "<!DOCTYPE html><title>live</title>"
                                         "<script>console.log('LIVE-HISTORY ' + history.length)</script>",
                                 .held = true});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_LOCAL);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();

  // The inline script ran (admitted by its hash): the forward reaches the server.
  ASSERT_TRUE(server_->wait_for_request("GET /?src=desktop HTTP/1.1", 30s)) << client.error_output();
  // The style ran (admitted by its nonce): the page's dark background, not the engine's white.
  // The loading page stays until the live page is released, so a loaded machine gets the
  // tier's whole wait to paint it. The page forwards at once, though, and now and then the
  // engine draws nothing more of it once the forward has started: the window then keeps a blank
  // frame (white, or none at all) for the whole wait, whatever the machine's load.
  EXPECT_TRUE(display_->wait_for_pixel(window->id, 4, 4, 0x050914u, 30s))
      << std::hex << "pixel is " << display_->pixel(window->id, 4, 4);
  server_->release(live_target());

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
