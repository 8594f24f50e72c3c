// The page's `Channel` (the global page API's core namespace) run in a script engine
// (JavaScriptCore) on top of the page's own callback registry: delivery in index order, held
// messages and the end index, failing handlers, the wire form. Native senders feed it the very
// scripts an argument channel hands to its web view.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/channel.hpp"
#include "content/global_api.hpp"
#include "content/initialization_scripts.hpp"
#include "script_page.hpp"

namespace orvik::bridge {
namespace {

constexpr std::string_view fake_environment = R"js(
var window = globalThis
var test = { warnings: [], errors: [], microtasks: [], nextRandom: 500 }
globalThis.console = {
  warn: (...parts) => test.warnings.push(parts.map(String).join(' ')),
  error: (...parts) => test.errors.push(parts.map(String).join(' ')),
  log() {},
}
globalThis.crypto = {
  getRandomValues(array) {
    for (let i = 0; i < array.length; i++) array[i] = test.nextRandom++
    return array
  },
}
globalThis.queueMicrotask = (fn) => test.microtasks.push(fn)
globalThis.setTimeout = () => {}
)js";

class ChannelPage : public test_support::ScriptPage {
 public:
  ChannelPage() : ScriptPage(fake_environment) {
    run(content::bootstrap_script());
    run(content::core_script(web::unix_flavour(), false, false));
    run(content::global_api_script());
    // A channel whose handler records what it receives.
    run("var received = []; var channel = new __ORVIK__.core.Channel((m) => received.push(m));"
        "var deliver = (data) => window.__ORVIK_INTERNALS__.runCallback(channel.id, data);"
        "var registered = () => window.__ORVIK_INTERNALS__.callbacks.has(channel.id)");
  }
};

TEST(PageChannel, DeliversInIndexOrderHoldingEarlyMessages) {
  ChannelPage page;
  page.run("deliver({ message: 'b', index: 1 }); deliver({ message: 'd', index: 3 })");
  EXPECT_EQ(page.run("JSON.stringify(received)"), "[]");
  page.run("deliver({ message: 'a', index: 0 })");
  EXPECT_EQ(page.run("JSON.stringify(received)"), R"(["a","b"])");
  // A later message with the same index replaces the held one.
  page.run("deliver({ message: 'D', index: 3 }); deliver({ message: 'c', index: 2 })");
  EXPECT_EQ(page.run("JSON.stringify(received)"), R"(["a","b","c","D"])");
  EXPECT_EQ(page.run("registered()"), "true");
}

TEST(PageChannel, AnEarlyEndNoticeIsHeldUntilTheLastMessage) {
  ChannelPage page;
  page.run("deliver({ message: 0, index: 0 }); deliver({ message: 1, index: 1 }); deliver({ end: true, index: 3 })");
  EXPECT_EQ(page.run("registered()"), "true");
  page.run("var registeredWhileDelivering; channel.onmessage = (m) => { received.push(m); registeredWhileDelivering = registered() }");
  page.run("deliver({ message: 2, index: 2 })");
  EXPECT_EQ(page.run("JSON.stringify([received, registeredWhileDelivering, registered()])"), "[[0,1,2],true,false]");
  // A message that still arrives finds no callback.
  page.run("deliver({ message: 3, index: 3 })");
  EXPECT_EQ(page.run("test.warnings.length === 1 && test.warnings[0].startsWith(\"[ORVIK] Couldn't find callback id \" + channel.id)"),
            "true");
}

TEST(PageChannel, AnEndNoticeAtTheNextIndexUnregistersAtOnce) {
  ChannelPage page;
  page.run("deliver({ end: true, index: 0 })");
  EXPECT_EQ(page.run("registered()"), "false");
  EXPECT_EQ(page.run("JSON.stringify(received)"), "[]");
}

TEST(PageChannel, AFailingHandlerDoesNotStopDeliveryAndItsErrorIsRethrownLater) {
  ChannelPage page;
  page.run("channel.onmessage = (m) => { received.push(m); if (m === 'a') throw new Error('handler failed') }");
  page.run("deliver({ message: 'b', index: 1 }); deliver({ message: 'a', index: 0 })");
  EXPECT_EQ(page.run("JSON.stringify(received)"), R"(["a","b"])");
  EXPECT_EQ(page.run("test.microtasks.length"), "1");
  EXPECT_EQ(page.run("try { test.microtasks[0](); 'no throw' } catch (e) { e.message }"), "handler failed");
}

TEST(PageChannel, TravelsAsItsChannelRefAndDefaultsToANoOpHandler) {
  ChannelPage page;
  page.run("var quiet = new __ORVIK__.core.Channel()");
  EXPECT_EQ(page.run("JSON.stringify({ onEvent: quiet }) === '{\"onEvent\":\"__CHANNEL__:' + quiet.id + '\"}'"), "true");
  EXPECT_EQ(page.run("quiet[__ORVIK__.core.SERIALIZE_TO_IPC_FN]() === '__CHANNEL__:' + quiet.id"), "true");
  EXPECT_EQ(page.run("typeof quiet.onmessage"), "function");
  page.run("window.__ORVIK_INTERNALS__.runCallback(quiet.id, { message: 1, index: 0 })");
  EXPECT_EQ(page.run("test.microtasks.length"), "0");
  // Unregistering by hand ends it too.
  page.run("quiet.cleanupCallback()");
  EXPECT_EQ(page.run("window.__ORVIK_INTERNALS__.callbacks.has(quiet.id)"), "false");
}

// 100,000 messages sent from four native threads through one argument channel, the scripts
// evaluated in the order the web view's sink received them: the page sees every message once,
// each sender's messages in the order it sent them, and unregisters after the end notice.
TEST(PageChannel, MessagesFromFourConcurrentSendersArriveOnceEachInIndexOrder) {
  constexpr int threads = 4;
  constexpr int per_thread = 25'000;
  ChannelPage page;
  const CallbackId id = static_cast<CallbackId>(std::stoul(page.run("channel.id")));

  // The page's one document, collecting the scripts in the order they were handed over.
  struct Page final : DocumentHost {
    Status deliver(const web::DocumentRef&, web::DocumentDelivery delivery) const override {
      std::lock_guard lock(mutex);
      scripts.push_back(std::get<web::ScriptDelivery>(delivery).script);
      return {};
    }
    bool is_live(const web::DocumentRef&) const override { return true; }
    mutable std::mutex mutex;
    mutable std::vector<std::string> scripts;
  } document;
  auto& scripts = document.scripts;
  ChannelDataIpcQueue queue;
  {
    ArgumentChannel channel(DocumentSink(document, {web::WebviewId{1}, {1, 1}}), id, queue);
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t) {
      senders.emplace_back([channel, t] {
        for (int i = 0; i < per_thread; ++i) (void)channel.send_json("[" + std::to_string(t) + "," + std::to_string(i) + "]");
      });
    }
    for (auto& sender : senders) sender.join();
  }
  ASSERT_EQ(scripts.size(), static_cast<std::size_t>(threads * per_thread + 1));

  std::size_t out_of_order = 0;
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) {
    if (scripts[i].find("index: " + std::to_string(i) + " }") == std::string::npos) ++out_of_order;
  }
  // Not a requirement, only what makes the test meaningful: on two or more cores the senders
  // interleave, so some scripts reach the page after scripts with higher indexes.
  RecordProperty("scripts_out_of_index_order", static_cast<int>(out_of_order));

  for (const auto& script : scripts) page.run(script);
  EXPECT_EQ(page.run(R"js((() => {
    const next = [0, 0, 0, 0]
    let wrong = 0
    for (const [thread, sequence] of received) {
      if (sequence !== next[thread]) wrong += 1
      next[thread] = sequence + 1
    }
    return JSON.stringify({ count: received.length, wrong, next, registered: registered() })
  })())js"),
            R"({"count":100000,"wrong":0,"next":[25000,25000,25000,25000],"registered":false})");
}

}  // namespace
}  // namespace orvik::bridge
