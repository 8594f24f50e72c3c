// The global page API in the real engine: a local page uses it against the families this client
// runs (core calls and channels, dpi values on the wire, window objects' subscriptions, page-only
// creation events, mocks), and the live page has every namespace but is refused every call.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

TEST_F(EngineTest, LocalPageUsesThePageApiAgainstTheFamilies) {
  // The channels client carries the test family that echoes values and streams through channels.
  auto window = open_local_page("page-api.html", ORVIK_ENGINE_CLIENT_CHANNELS);
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();
  ASSERT_TRUE(client.wait_for_output("PAGE-API ", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(PAGE-API {"namespaces":"app core dpi event image menu mocks path tray webview webviewWindow window",)"
      R"("core":[true,"asset://localhost/%2Ftmp%2Fa%20b.png"],"path":"/ :",)"
      R"("dpiEcho":{"size":{"Logical":{"width":1.5,"height":2}},"at":{"Physical":{"x":-3,"y":4}}},)"
      R"("ownValue":[true,true,"list,__proto__",true],)"
      R"("dpiConverted":{"Physical":{"width":125,"height":63}},)"
      R"("channel":["a","long 9998","c"],)"
      // Only the emit to the window target reaches the window's subscription, and only before it ends.
      R"("windowEvents":[1],)"
      R"("created":[-1,"Command plugin:window|create not allowed by ACL"],)"
      R"("mockedTitle":["Mocked title",[["plugin:window|title",{"label":"main"}]]],"afterClear":"real"})",
      1s))
      << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EngineTest, LivePageHasEveryNamespaceAndEveryWrapperIsRefused) {
  server_->serve(live_target(), {.body = page_file("page-api-remote.html")});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  ASSERT_TRUE(client.wait_for_output("PAGE-API-REMOTE-COMMANDS", 60s)) << client.error_output();
  // Every call of every wrapper ended in the grants' refusal, nothing else.
  EXPECT_TRUE(client.wait_for_output(
      R"(PAGE-API-REMOTE {"namespaces":"app core dpi event image menu mocks path tray webview webviewWindow window",)"
      R"("calls":341,"unexpected":[]})",
      1s))
      << client.output().substr(0, 4000);
  // One refused command of each family, the tray's included (no family runs it, the grants refuse first).
  const std::string output = client.output() + client.error_output();
  for (const char* command : {"plugin:app|exit", "plugin:event|listen", "plugin:image|new", "plugin:menu|create_default",
                              "plugin:path|resolve_directory", "plugin:resources|close", "plugin:tray|new",
                              "plugin:webview|create_webview_window", "plugin:window|destroy"}) {
    EXPECT_NE(output.find(std::string(" ") + command), std::string::npos) << command;
  }
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
