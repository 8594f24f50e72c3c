// The bridge in the real engine: both call roads, the origin of each call taken from the frame
// that made it, and the read-only page globals.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

constexpr const char* fallback_warning = "IPC custom protocol failed, Orvik will now use the postMessage interface instead";

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// The live page of these tests: it calls the bridge over the scheme road, checks that the
// globals are read-only, and hosts a cross-origin frame and a local frame.
constexpr const char* remote_page = R"html(<!DOCTYPE html>
<title>remote</title>
<script>
  const settle = (promise) => promise.then((value) => 'ok ' + JSON.stringify(value), (error) => 'error ' + error);
  (async () => {
    const results = [];
    results.push(await settle(window.__ORVIK_INTERNALS__.invoke('plugin:window|title')));
    results.push(await settle(window.__ORVIK_INTERNALS__.invoke('plugin:__ORVIK_CHANNEL__|fetch')));
    results.push(await settle(window.__ORVIK_INTERNALS__.invoke('greet')));
    console.log('BRIDGE-REMOTE ' + JSON.stringify(results));
    // Every command of the families: the live platform runs none of them.
    const refused = [];
    for (const [cmd, payload] of [
      ['plugin:event|listen', { event: 'x', target: { kind: 'Any' }, handler: 1 }],
      ['plugin:event|unlisten', { event: 'x', eventId: 0 }],
      ['plugin:event|emit', { event: 'x', payload: 1 }],
      ['plugin:event|emit_to', { target: { kind: 'Any' }, event: 'x', payload: 1 }],
    ]) {
      refused.push(await settle(window.__ORVIK_INTERNALS__.invoke(cmd, payload)));
    }
    console.log('FAMILIES-REMOTE ' + JSON.stringify(refused));
  })();
  const invoke = window.__ORVIK_INTERNALS__.invoke;
  window.__ORVIK_INTERNALS__.invoke = null;
  window.ipc = null;
  let strictThrows = false;
  try { (function () { 'use strict'; window.__ORVIK_INTERNALS__.invoke = null; })(); } catch (e) { strictThrows = e instanceof TypeError; }
  console.log('GLOBALS ' + JSON.stringify({
    invokeKept: window.__ORVIK_INTERNALS__.invoke === invoke,
    ipcKept: typeof window.ipc.postMessage === 'function',
    strictThrows,
    enumerable: Object.keys(window.__ORVIK_INTERNALS__).length,
  }));
</script>
<iframe src="http://localhost:PORT/frame.html"></iframe>
)html";

constexpr const char* cross_origin_frame = R"html(<!DOCTYPE html>
<script>
  console.log('FRAME-METADATA ' + JSON.stringify(window.__ORVIK_INTERNALS__.metadata));
</script>
)html";

TEST_F(EngineTest, RemotePageCallsOverTheSchemeRoadAndIsRefusedByTheGrants) {
  server_->serve(live_target(), {.body = with_port(remote_page)});
  server_->serve("/frame.html", {.body = cross_origin_frame});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("BRIDGE-REMOTE", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(BRIDGE-REMOTE ["error Command plugin:window|title not allowed by ACL",)"
      R"("error missing channel id header","error Command greet not allowed by ACL"])", 1s))
      << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(FAMILIES-REMOTE ["error Command plugin:event|listen not allowed by ACL",)"
      R"("error Command plugin:event|unlisten not allowed by ACL","error Command plugin:event|emit not allowed by ACL",)"
      R"("error Command plugin:event|emit_to not allowed by ACL"])", 10s))
      << client.error_output();
  // The live page and its frame reach the bridge scheme: neither falls back to posting.
  EXPECT_EQ(count_of(client.error_output(), fallback_warning), 0u) << client.error_output();

  EXPECT_TRUE(client.wait_for_output(
      R"(GLOBALS {"invokeKept":true,"ipcKept":true,"strictThrows":true,"enumerable":0})", 10s))
      << client.error_output();
  // A cross-origin frame gets the same globals, naming the window and web view that host it.
  EXPECT_TRUE(client.wait_for_output(
      R"(FRAME-METADATA {"currentWindow":{"label":"main"},"currentWebview":{"label":"main"}})", 10s))
      << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EngineTest, LocalPageFallsBackToPostingOnceAndIsAnsweredByScript) {
  auto window = open_local_page("bridge-test.html");
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("BRIDGE-LOCAL", 30s)) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(BRIDGE-LOCAL ["error plugin tray not found","error Command greet not found",)"
      R"("error Command plugin:window|set_title not allowed by ACL"])", 1s))
      << client.error_output();
  EXPECT_EQ(count_of(client.error_output(), fallback_warning), 1u) << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

// A message past the size limit is refused in the page's own process, before it crosses to the
// client: the page's call fails at once, one line tells of it, and the next calls are answered.
TEST_F(EngineTest, AnOversizedMessageIsRefusedInThePageAndTheNextCallsAreAnswered) {
  auto window = open_local_page("oversized-message.html");
  ASSERT_TRUE(window) << client_->error_output();
  ASSERT_TRUE(client_->wait_for_output("OVERSIZED", 30s)) << client_->error_output();
  const std::string refusal = "Error: the message is larger than 8388608 bytes";
  EXPECT_TRUE(client_->wait_for_output(R"(OVERSIZED ["error )" + refusal + R"(","threw )" + refusal +
                                           R"(","ok null","ok \"Korvanta Rivo Solutions\""])",
                                       1s))
      << client_->error_output();
  EXPECT_EQ(count_of(client_->error_output(), "refused a posted message from orvik://localhost: larger than 8388608 bytes"), 2u)
      << client_->error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

// The scheme road reads no more of a body than the limit: a remote page's oversized request is
// answered with the refusal, which its call rejects with, and its next call is answered as ever.
TEST_F(EngineTest, AnOversizedBodyOnTheSchemeRoadIsRefusedUnread) {
  server_->serve(live_target(), {.body = R"html(<!DOCTYPE html><title>remote</title><script>
    const settle = (promise) => promise.then((value) => 'ok ' + JSON.stringify(value), (error) => 'error ' + error);
    (async () => {
      const invoke = window.__ORVIK_INTERNALS__.invoke;
      const results = [await settle(invoke('plugin:window|title', { text: 'x'.repeat(20 * 1024 * 1024) }))];
      results.push(await settle(invoke('plugin:window|title')));
      console.log('SCHEME-OVERSIZED ' + JSON.stringify(results));
    })();
  </script>)html"});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();
  EXPECT_TRUE(client.wait_for_output(R"(SCHEME-OVERSIZED ["error the request body is larger than 8388608 bytes",)"
                                     R"("error Command plugin:window|title not allowed by ACL"])",
                                     30s))
      << client.error_output();
  EXPECT_EQ(count_of(client.error_output(), "refused a bridge-scheme request"), 1u) << client.error_output();
  EXPECT_EQ(count_of(client.error_output(), fallback_warning), 0u) << client.error_output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
