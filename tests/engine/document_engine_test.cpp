// Calls and answers belong to documents, in the real engine: a function kept from an earlier
// document finds no local document to post as, a reply never runs in the document that replaced its caller, and a
// child frame's events and channels reach that frame only.

#include "engine_fixture.hpp"

namespace orvik::engine_test {
namespace {

constexpr const char* unknown_callback = "Couldn't find callback id";

// The live site turned hostile: it keeps the posting function of a frame while the frame is still
// its own about:blank, reads the invoke key from one ordinary call, sandboxes the frame and tries
// to send it to a local page, then posts hand-made calls through the kept function. A local
// witness frame would listen to the event the attack emits: neither local frame ever loads, so
// the kept function still belongs to the page's own document, whose calls the grants refuse.
constexpr const char* attacking_page = R"html(<!DOCTYPE html>
<title>attack</title>
<body>
<script>
  const internals = window.__ORVIK_INTERNALS__
  const replies = []
  const replyId = internals.transformCallback((value) => replies.push(value))
  const handlerId = internals.transformCallback((event) => replies.push(event))
  const witness = document.createElement('iframe')
  const witnessReady = new Promise((resolve) => window.addEventListener('message', (event) => {
    if (event.data === 'witness-ready') resolve()
  }))
  witness.src = 'orvik://localhost/event-witness.html'
  document.body.appendChild(witness)

  ;(async () => {
    const frame = document.createElement('iframe')
    document.body.appendChild(frame)
    const kept = frame.contentWindow.__ORVIK_FRAME_POST__
    let key = null
    const set = Headers.prototype.set
    Headers.prototype.set = function (name, value) {
      if (name === 'Orvik-Invoke-Key') key = value
      return set.call(this, name, value)
    }
    await internals.invoke('plugin:window|title').catch(() => {})
    Headers.prototype.set = set
    frame.setAttribute('sandbox', '')
    const settled = (promise) => Promise.race([promise, new Promise((resolve) => setTimeout(resolve, 3000))])
    await settled(new Promise((resolve) => { frame.onload = resolve; frame.src = 'orvik://localhost/frame-local.html' }))
    const witnessLoaded = await settled(witnessReady.then(() => true))
    const send = (cmd, payload) => kept(JSON.stringify({
      cmd, callback: replyId, error: replyId, payload,
      options: { customProtocolIpcBlocked: true }, __ORVIK_INVOKE_KEY__: key,
    }))
    send('plugin:event|listen', { event: 'attack', target: { kind: 'Any' }, handler: handlerId })
    send('plugin:event|emit', { event: 'attack', payload: 42 })
    let frameAt = 'elsewhere'
    try { frameAt = frame.contentWindow.location.href } catch (e) {}
    console.log('ATTACKER ' + JSON.stringify({ keyRead: key !== null && key.length === 20, kept: typeof kept,
                                              frameAt, witnessLoaded: witnessLoaded === true }))
    if (witnessLoaded) witness.contentWindow.postMessage('check', '*')
  })()
</script>
</body>
)html";

TEST_F(EngineTest, AKeptPostingFunctionFindsNoLocalDocumentToPostAs) {
  server_->serve(live_target(), {.body = with_port(attacking_page)});
  auto& client = start_client(ORVIK_ENGINE_CLIENT_REMOTE);
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();

  // The attacker had the key and the function, but no local document to post as: its frame and
  // the witness stayed where the page had put them.
  ASSERT_TRUE(client.wait_for_output(
      R"(ATTACKER {"keyRead":true,"kept":"function","frameAt":"about:blank","witnessLoaded":false})", 30s))
      << client.output() << client.error_output();
  EXPECT_EQ(client.output().find("WITNESS"), std::string::npos);
  EXPECT_EQ(client.output().find("invoke key mismatch"), std::string::npos);
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EngineTest, AReplyToADocumentThatNavigatedAwayIsNotRunInItsSuccessor) {
  auto window = open_local_page("reply-origin.html", ORVIK_ENGINE_CLIENT_CHANNELS);
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("ORIGIN-ASKED", 30s)) << client.error_output();
  // The successor's own reply comes after the predecessor's would have: by then the predecessor's
  // has been dropped, and the successor looked up nothing but its own callback.
  ASSERT_TRUE(client.wait_for_output("SUCCESSOR", 30s)) << client.output();
  EXPECT_TRUE(client.wait_for_output(R"(SUCCESSOR {"value":"own","lookups":1})", 1s)) << client.output();
  EXPECT_EQ(client.output().find(unknown_callback), std::string::npos) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

// A reply made on the UI thread may go back through the answer of the message that carried the
// call, but never before deliveries for the same document that were made earlier and still wait.
TEST_F(EngineTest, AReplyNeverOvertakesDeliveriesMadeBeforeItForItsDocument) {
  auto& client = start_client(ORVIK_ENGINE_CLIENT_CHANNELS, {{"ORVIK_TEST_START_PAGE", "reply-order.html"}});
  auto window = display_->wait_for_window(window_title, 30s);
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("REPLY-ORDER", 30s)) << client.output() << client.error_output();
  EXPECT_TRUE(client.wait_for_output(
      R"(REPLY-ORDER [{"value":"replied","seen":100,"first":"channel 0","last":"event 49"},)"
      R"({"value":"replied","seen":0},)"
      R"({"value":"replied","seen":6,"first":"channel 0","last":"event 2"}])",
      1s))
      << client.output();
  EXPECT_EQ(client.output().find(unknown_callback), std::string::npos) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

TEST_F(EngineTest, AChildFramesEventsAndChannelsReachThatFrameOnly) {
  auto window = open_local_page("frames-parent.html", ORVIK_ENGINE_CLIENT_CHANNELS);
  auto& client = *client_;
  ASSERT_TRUE(window) << client.error_output();

  ASSERT_TRUE(client.wait_for_output("CHILD", 30s)) << client.output();
  EXPECT_TRUE(client.wait_for_output(R"(frames-child.html:)", 1s)) << client.output();
  EXPECT_TRUE(client.wait_for_output(R"(CHILD {"event":7,"channel":["a","b"]})", 1s)) << client.output();
  EXPECT_EQ(client.output().find(unknown_callback), std::string::npos) << client.output();
  EXPECT_EQ(close_and_wait(*window), 0);
}

}  // namespace
}  // namespace orvik::engine_test
