// The real client under a virtual display: its window, the live page it opens, and its exit.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

TEST_F(EngineTest, WindowOpensOnTheLiveAddressAndClosingItEndsTheProcessWithZero) {
  server_->serve(live_target(), {.body = "<!DOCTYPE html><title>live</title><p>live platform</p>"
                                         "<script>console.log('LIVE-LOADED')</script>"});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);

  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 840);
  // The query of the window's address reaches the platform unchanged.
  EXPECT_TRUE(server_->wait_for_request("GET /?src=desktop HTTP/1.1", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output("LIVE-LOADED", 30s)) << client.output();
  EXPECT_TRUE(std::filesystem::is_directory(data_home_ / "tz.co.korvantarivo.desktop"));

  EXPECT_EQ(close_and_wait(*window), 0) << client.error_output();
}

}  // namespace
}  // namespace orvik::engine_test
