// The event bus against a recording host: what it queues for which document, the native
// listeners and their held operations, documents that are gone, and use from many threads at
// once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/event_bus.hpp"
#include "bridge/event_scripts.hpp"

namespace orvik::bridge {
namespace {

// One document per label, in a fixed order; records every queued script, with a shared log of
// what happened in which order. A document can be made to refuse scripts, as one that is gone
// does.
class RecordingHost final : public DocumentHost {
 public:
  explicit RecordingHost(std::vector<std::string> labels) : labels_(std::move(labels)) {}

  DocumentSink page(const std::string& label) const { return DocumentSink(*this, document(label)); }
  web::DocumentRef document(const std::string& label) const {
    const auto index = static_cast<std::uint64_t>(std::ranges::find(labels_, label) - labels_.begin());
    return {web::WebviewId{index + 1}, web::DocumentId{1, 7}};
  }

  Status deliver(const web::DocumentRef& target, web::DocumentDelivery delivery) const override {
    std::lock_guard lock(mutex_);
    const std::string& label = labels_.at(target.webview.value - 1);
    if (gone_.contains(label)) return Failure{std::string(document_gone_text)};
    log_.push_back(label + ": " + std::get<web::ScriptDelivery>(delivery).script);
    ++queued_;
    return {};
  }
  bool is_live(const web::DocumentRef& target) const override {
    std::lock_guard lock(mutex_);
    return !gone_.contains(labels_.at(target.webview.value - 1));
  }

  void make_gone(const std::string& label) {
    std::lock_guard lock(mutex_);
    gone_.insert(label);
  }
  void note(std::string entry) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(entry));
  }
  std::vector<std::string> take_log() {
    std::lock_guard lock(mutex_);
    return std::exchange(log_, {});
  }
  std::size_t queued() const {
    std::lock_guard lock(mutex_);
    return queued_;
  }

 private:
  const std::vector<std::string> labels_;
  mutable std::mutex mutex_;
  std::set<std::string> gone_;
  mutable std::vector<std::string> log_;
  mutable std::size_t queued_ = 0;
};

EventName name(std::string_view text) {
  auto parsed = EventName::parse(text);
  EXPECT_TRUE(parsed) << text;
  return *parsed;
}

std::string delivered(const std::string& label, std::string_view event, std::string_view payload,
                      std::vector<EventId> ids) {
  return label + ": " + delivery_script(name(event), payload, ids);
}

TEST(EventBus, EmitQueuesOneDeliveryPerListeningDocumentThenCallsNativeListeners) {
  RecordingHost host({"a", "b", "c"});
  EventBus bus(host);
  ASSERT_EQ(*bus.subscribe_page(host.page("a"), name("go"), EventTarget::any(), 10), 0u);
  ASSERT_EQ(*bus.subscribe_page(host.page("c"), name("go"), EventTarget::window("x"), 11), 1u);
  ASSERT_EQ(*bus.subscribe_page(host.page("c"), name("other"), EventTarget::any(), 12), 2u);
  const EventId native = bus.listen(name("go"), EventTarget::any(), [&](const NativeEvent& event) {
    host.note("native " + std::string(event.name) + " " + std::string(event.payload) + " " + std::to_string(event.id));
  });
  EXPECT_EQ(native, 3u);
  host.take_log();

  ASSERT_TRUE(bus.emit(name("go"), boost::json::value{{"k", "v"}}));
  EXPECT_EQ(host.take_log(), (std::vector<std::string>{
                                 delivered("a", "go", R"({"k":"v"})", {0}),
                                 delivered("c", "go", R"({"k":"v"})", {1}),
                                 R"(native go {"k":"v"} 3)",
                             }));

  // A filtered emit still runs the delivery in a document that holds the name, even when none of
  // its entries is served.
  ASSERT_TRUE(bus.emit_to(EventTarget::window("y"), name("go"), nullptr));
  EXPECT_EQ(host.take_log(), (std::vector<std::string>{
                                 delivered("a", "go", "null", {0}),
                                 delivered("c", "go", "null", {}),
                                 "native go null 3",
                             }));
}

// A document that went between the collection and its delivery is skipped: its subscriptions
// end with it, and every other subscriber is still served.
TEST(EventBus, ADocumentThatIsGoneIsSkippedAndTheEmitGoesOn) {
  RecordingHost host({"a", "b", "c"});
  EventBus bus(host);
  for (const char* label : {"a", "b", "c"}) ASSERT_TRUE(bus.subscribe_page(host.page(label), name("go"), EventTarget::any(), 1));
  int native_calls = 0;
  bus.listen(name("go"), EventTarget::any(), [&](const NativeEvent&) { ++native_calls; });
  host.take_log();
  host.make_gone("b");

  ASSERT_TRUE(bus.emit(name("go"), nullptr));
  EXPECT_EQ(host.take_log(),
            (std::vector<std::string>{delivered("a", "go", "null", {0}), delivered("c", "go", "null", {2})}));
  EXPECT_EQ(native_calls, 1);

  // A subscription that cannot be queued is not recorded, though it used an identifier.
  auto refused = bus.subscribe_page(host.page("b"), name("go"), EventTarget::any(), 2);
  ASSERT_FALSE(refused);
  EXPECT_EQ(bus.page_subscriptions().size(), 3u);
  EXPECT_EQ(*bus.subscribe_page(host.page("a"), name("go"), EventTarget::any(), 3), 5u);
}

TEST(EventBus, WhatListenersAskForDuringAnEmitIsCarriedOutAfterIt) {
  RecordingHost host({"a"});
  EventBus bus(host);
  std::vector<std::string> calls;
  EventId second = 0;
  EventId added = 0;
  bus.listen(name("first"), EventTarget::any(), [&](const NativeEvent& event) {
    calls.push_back("first-1 " + std::string(event.payload));
    if (event.payload != "1") return;
    // All three are held until every listener of this emit has run.
    EXPECT_TRUE(bus.emit(name("second"), 2));
    bus.unlisten(second);
    added = bus.listen(name("first"), EventTarget::any(),
                       [&](const NativeEvent& nested) { calls.push_back("added " + std::string(nested.payload)); });
    calls.push_back("first-1 done");
  });
  second = bus.listen(name("first"), EventTarget::any(),
                      [&](const NativeEvent& event) { calls.push_back("first-2 " + std::string(event.payload)); });
  bus.listen(name("second"), EventTarget::any(), [&](const NativeEvent& event) {
    calls.push_back("second " + std::string(event.payload));
    // Held again, behind what is already waiting, and carried out before the first emit returns.
    EXPECT_TRUE(bus.emit(name("first"), 3));
  });

  ASSERT_TRUE(bus.emit(name("first"), 1));
  EXPECT_EQ(added, 3u);
  EXPECT_EQ(calls, (std::vector<std::string>{"first-1 1", "first-1 done", "first-2 1", "second 2", "first-1 3",
                                             "added 3"}));
}

TEST(EventBus, ForgettingADocumentOrAWebViewDropsAllItsSubscriptions) {
  RecordingHost host({"a", "b"});
  EventBus bus(host);
  ASSERT_TRUE(bus.subscribe_page(host.page("a"), name("x"), EventTarget::any(), 1));
  ASSERT_TRUE(bus.subscribe_page(host.page("a"), name("y"), EventTarget::any(), 1));
  ASSERT_TRUE(bus.subscribe_page(host.page("b"), name("x"), EventTarget::any(), 1));
  bus.forget_document(host.document("a"));
  EXPECT_EQ(bus.page_subscriptions().size(), 1u);
  host.take_log();
  ASSERT_TRUE(bus.emit(name("x"), nullptr));
  EXPECT_EQ(host.take_log(), std::vector<std::string>{delivered("b", "x", "null", {2})});
  bus.forget_webview(host.document("b").webview);
  EXPECT_EQ(bus.page_subscriptions().size(), 0u);
}

TEST(EventBus, ScriptsNameTheRegistryAndTheDeliveryFunction) {
  EXPECT_EQ(delivery_script(name("orvik://resize"), R"({"width":3})", std::vector<EventId>{4, 17}),
            "(function () {\n"
            "  const deliver = window['__internal_unstable_listeners_function_id__']\n"
            "  if (typeof deliver === 'function') {\n"
            "    deliver({ event: 'orvik://resize', payload: {\"width\":3} }, [4,17])\n"
            "  }\n"
            "})()");
  const std::string subscription =
      subscription_script(name("orvik://resize"), EventTarget::webview("main"), 4294967295u, 4000000000u);
  EXPECT_NE(subscription.find("window['__internal_unstable_listeners_object_id__']"), std::string::npos);
  EXPECT_NE(subscription.find("Object.defineProperty(registry['orvik://resize'], '4294967295', {\n"
                              "    value: { target: {\"kind\":\"Webview\",\"label\":\"main\"}, handlerId: 4000000000 },\n"
                              "    configurable: true,"),
            std::string::npos)
      << subscription;
}

// Many threads subscribe, unsubscribe, emit, listen and forget at once; run under
// ThreadSanitizer this is the registry's race check. Every subscription gets its own identifier,
// and every native emit reaches the listeners registered before it on that thread.
TEST(EventBus, ConcurrentUseFromManyThreads) {
  RecordingHost host({"w0", "w1", "w2", "w3"});
  EventBus bus(host);
  std::atomic<int> nested_emits{0};
  bus.listen(name("ping"), EventTarget::any(), [&](const NativeEvent& event) {
    // A listener that emits: held and carried out by the same thread.
    if (event.payload == "1") {
      EXPECT_TRUE(bus.emit(name("pong"), nullptr));
      nested_emits.fetch_add(1);
    }
  });
  std::atomic<int> pongs{0};
  bus.listen(name("pong"), EventTarget::any(), [&](const NativeEvent&) { pongs.fetch_add(1); });

  constexpr int threads = 4;
  constexpr int rounds = 500;
  std::vector<std::vector<EventId>> ids(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      const std::string label = "w" + std::to_string(t);
      for (int round = 0; round < rounds; ++round) {
        auto id = bus.subscribe_page(host.page(label), name("ping"), EventTarget::any_label(label), 1);
        ASSERT_TRUE(id);
        ids[t].push_back(*id);
        const EventId native = bus.listen(name("ping"), EventTarget::window(label), [](const NativeEvent&) {});
        ids[t].push_back(native);
        EXPECT_TRUE(bus.emit(name("ping"), 1));
        EXPECT_TRUE(bus.emit_to(EventTarget::window(label), name("ping"), 2));
        bus.unsubscribe_page(host.document(label), name("ping"), *id);
        bus.unlisten(native);
        if (round % 50 == 0) bus.forget_document(host.document(label));
      }
    });
  }
  for (auto& worker : workers) worker.join();

  std::set<EventId> all;
  for (const auto& list : ids) all.insert(list.begin(), list.end());
  EXPECT_EQ(all.size(), std::size_t{threads} * rounds * 2);
  EXPECT_EQ(bus.page_subscriptions().size(), 0u);
  EXPECT_EQ(nested_emits.load(), threads * rounds);
  EXPECT_EQ(pongs.load(), threads * rounds);
  EXPECT_GE(host.queued(), std::size_t{threads} * rounds);
}

}  // namespace
}  // namespace orvik::bridge
