// Native ends of channels with documents that record the scripts they are handed: the scripts
// of each kind of message, the parked data and its ids, the end notice, and concurrent senders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "bridge/channel.hpp"
#include "bridge/channel_data_queue.hpp"

namespace orvik::bridge {
namespace {

// Documents by name (each in a web view of its own), live until closed; collects what they
// would evaluate, from any thread.
struct Recorder final : DocumentHost {
  static web::DocumentRef document(std::uint64_t webview) {
    return {web::WebviewId{webview}, web::DocumentId{1, 100 + webview}};
  }
  DocumentSink sink(std::uint64_t webview = 1) const { return DocumentSink(*this, document(webview)); }
  void close(std::uint64_t webview) {
    std::lock_guard lock(mutex);
    closed.insert(webview);
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(scripts, {});
  }

  Status deliver(const web::DocumentRef& target, web::DocumentDelivery delivery) const override {
    std::lock_guard lock(mutex);
    if (closed.contains(target.webview.value)) return Failure{std::string(document_gone_text)};
    scripts.push_back(std::get<web::ScriptDelivery>(delivery).script);
    return {};
  }
  bool is_live(const web::DocumentRef& target) const override {
    std::lock_guard lock(mutex);
    return !closed.contains(target.webview.value);
  }

  mutable std::mutex mutex;
  mutable std::vector<std::string> scripts;
  std::set<std::uint64_t> closed;
};

const web::DocumentRef main_document = Recorder::document(1);

std::string callback(CallbackId id, const std::string& value) {
  return "window.__ORVIK_INTERNALS__.runCallback(" + std::to_string(id) + ", " + value + ")";
}

std::string fetch(ChannelDataId data_id, CallbackId id, const std::string& value) {
  return "window.__ORVIK_INTERNALS__.invoke('plugin:__ORVIK_CHANNEL__|fetch', null, { headers: { 'Orvik-Channel-Id': '" +
         std::to_string(data_id) + "' } }).then((response) => window.__ORVIK_INTERNALS__.runCallback(" +
         std::to_string(id) + ", " + value + ")).catch(console.error)";
}

TEST(ChannelDataIds, CountFromTheRecordsNextIdWrappingAndSkippingParkedIds) {
  struct Case {
    const char* name;
    ChannelDataId next;
    std::vector<ChannelDataId> parked;
    std::vector<ChannelDataId> expected;  // successive ids taken (each parked as it is taken)
    ChannelDataId next_after;
  };
  constexpr ChannelDataId max = std::numeric_limits<ChannelDataId>::max();
  const Case cases[] = {
      {"fresh record", 0, {}, {0, 1, 2}, 3},
      {"skips parked ids", 2, {2, 3, 5}, {4, 6}, 7},
      {"wraps after the largest id", max - 1, {}, {max - 1, max, 0}, 1},
      {"wraps and skips", max, {max, 0, 1}, {2}, 3},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    ChannelDataRecord record{.next_data_id = test_case.next, .parked = {}};
    for (ChannelDataId id : test_case.parked) record.parked.emplace(id, JsonText{"1"});
    std::vector<ChannelDataId> taken;
    for (std::size_t i = 0; i < test_case.expected.size(); ++i) {
      taken.push_back(take_data_id(record));
      record.parked.emplace(taken.back(), JsonText{"1"});
    }
    EXPECT_EQ(taken, test_case.expected);
    EXPECT_EQ(record.next_data_id, test_case.next_after);
  }
}

TEST(ChannelDataQueue, ParksPerDocumentAndHandsEachPayloadOutOnce) {
  Recorder recorder;
  const auto main = recorder.sink(1);
  const auto other = recorder.sink(2);
  const auto other_document = Recorder::document(2);
  ChannelDataIpcQueue queue;

  EXPECT_EQ(queue.park(main, JsonText{"[1]"}), 0u);
  EXPECT_EQ(queue.park(main, RawBytes{"ab"}), 1u);
  EXPECT_EQ(queue.park(other, JsonText{"[2]"}), 0u);  // ids count per document

  EXPECT_FALSE(queue.take(other_document, 1));  // another document's data is out of reach
  auto bytes = queue.take(main_document, 1);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::get<RawBytes>(*bytes).bytes, "ab");
  EXPECT_FALSE(queue.take(main_document, 1));  // taken already
  EXPECT_EQ(queue.park(main, JsonText{"[3]"}), 2u);  // the record keeps counting

  queue.forget(main_document);
  EXPECT_FALSE(queue.has_record(main_document));
  EXPECT_FALSE(queue.take(main_document, 0));
  EXPECT_EQ(queue.parked_count(other_document), 1u);
  // A new record counts from 0 again.
  EXPECT_EQ(queue.park(main, JsonText{"[4]"}), 0u);

  queue.forget_webview(other_document.webview);
  EXPECT_FALSE(queue.has_record(other_document));
  EXPECT_TRUE(queue.has_record(main_document));
}

TEST(ChannelDataQueue, DropsPayloadsOfADocumentThatIsGone) {
  Recorder recorder;
  ChannelDataIpcQueue queue;
  recorder.close(1);
  EXPECT_FALSE(queue.park(recorder.sink(1), RawBytes{std::string(4096, 'x')}));
  EXPECT_FALSE(queue.has_record(main_document));
}

TEST(ArgumentChannel, WritesSmallMessagesIntoTheScriptAndParksLargeOnes) {
  Recorder recorder;
  ChannelDataIpcQueue queue;
  const std::string large_json = "\"" + std::string(8190, 'j') + "\"";  // 8192 bytes
  {
    ArgumentChannel channel(recorder.sink(), 7, queue);
    ASSERT_TRUE(channel.send_json(R"({"a":1})"));
    ASSERT_TRUE(channel.send_bytes(std::string("\x00\x7f\xff", 3)));
    ASSERT_TRUE(channel.send_json(large_json));
    ASSERT_TRUE(channel.send_bytes(std::string(1024, 'b')));
    EXPECT_THAT(recorder.take(), ::testing::ElementsAre(
        callback(7, R"({ message: {"a":1}, index: 0 })"),
        callback(7, "{ message: new Uint8Array([0,127,255]).buffer, index: 1 }"),
        fetch(0, 7, "{ message: response, index: 2 }"),
        fetch(1, 7, "{ message: response, index: 3 }")));
  }
  EXPECT_THAT(recorder.take(), ::testing::ElementsAre(callback(7, "{ end: true, index: 4 }")));
  auto parked = queue.take(main_document, 0);
  ASSERT_TRUE(parked);
  EXPECT_EQ(std::get<JsonText>(*parked).text, large_json);
  EXPECT_EQ(std::get<RawBytes>(*queue.take(main_document, 1)).bytes, std::string(1024, 'b'));
}

TEST(ResponseChannel, SendsTheBareValueOrFetchesItWithoutAnIndex) {
  Recorder recorder;
  ChannelDataIpcQueue queue;
  const auto sink = recorder.sink();
  ASSERT_TRUE(send_through_response_channel(sink, 11, JsonText{"[1,2]"}, queue));
  ASSERT_TRUE(send_through_response_channel(sink, 11, RawBytes{"\x01\x02"}, queue));
  ASSERT_TRUE(send_through_response_channel(sink, 11, RawBytes{std::string(1024, 'r')}, queue));
  EXPECT_THAT(recorder.take(), ::testing::ElementsAre(callback(11, "[1,2]"),
                                                      callback(11, "new Uint8Array([1,2]).buffer"),
                                                      fetch(0, 11, "response")));
}

TEST(ArgumentChannel, CopiesShareOneCounterAndTheLastOneSendsTheEndNoticeOnce) {
  Recorder recorder;
  ChannelDataIpcQueue queue;
  std::optional<ArgumentChannel> first(std::in_place, recorder.sink(), 3, queue);
  std::optional<ArgumentChannel> second = *first;
  ASSERT_TRUE(first->send_json("1"));
  ASSERT_TRUE(second->send_json("2"));
  first.reset();
  EXPECT_EQ(recorder.take().size(), 2u);  // still held by `second`: no end notice yet
  second.reset();
  EXPECT_THAT(recorder.take(), ::testing::ElementsAre(callback(3, "{ end: true, index: 2 }")));

  // A channel that sent nothing ends at index 0.
  { ArgumentChannel unused(recorder.sink(), 4, queue); }
  EXPECT_THAT(recorder.take(), ::testing::ElementsAre(callback(4, "{ end: true, index: 0 }")));
}

TEST(ArgumentChannel, ADocumentThatIsGoneFailsSmallSendsAndDropsLargeOnes) {
  Recorder recorder;
  ChannelDataIpcQueue queue;
  ArgumentChannel channel(recorder.sink(), 5, queue);
  recorder.close(1);
  auto small = channel.send_json("1");
  ASSERT_FALSE(small);
  EXPECT_EQ(small.error(), document_gone_text);
  EXPECT_TRUE(channel.send_bytes(std::string(2048, 'x')));  // dropped at parking: success
  EXPECT_TRUE(recorder.take().empty());
  EXPECT_FALSE(queue.has_record(main_document));
}

// Four threads send through copies of one channel while the page side fetches parked payloads:
// every index is taken once, and the end notice names the index after the last.
TEST(ArgumentChannel, ConcurrentSendersGetDistinctIndexes) {
  constexpr int threads = 4;
  constexpr int per_thread = 2000;
  Recorder recorder;
  ChannelDataIpcQueue queue;
  std::atomic<bool> sending{true};
  {
    ArgumentChannel channel(recorder.sink(), 9, queue);
    std::thread fetcher([&] {
      // Takes whatever has been parked so far, as pages fetch while messages keep coming.
      ChannelDataId next = 0;
      while (sending.load() || queue.parked_count(main_document) > 0) {
        if (queue.take(main_document, next)) ++next;
      }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t) {
      senders.emplace_back([channel, t] {
        for (int i = 0; i < per_thread; ++i) {
          // Every tenth message is large enough to be parked.
          const bool large = i % 10 == 0;
          (void)channel.send_json(large ? "\"" + std::string(9000, 'a' + static_cast<char>(t)) + "\""
                                        : std::to_string(t * per_thread + i));
        }
      });
    }
    for (auto& sender : senders) sender.join();
    sending = false;
    fetcher.join();
  }
  const auto scripts = recorder.take();
  ASSERT_EQ(scripts.size(), static_cast<std::size_t>(threads * per_thread + 1));
  const std::regex index_pattern(R"(index: (\d+) \})");
  std::set<std::uint64_t> indexes;
  for (std::size_t i = 0; i + 1 < scripts.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(scripts[i], match, index_pattern)) << scripts[i].substr(0, 120);
    indexes.insert(std::stoull(match[1]));
  }
  EXPECT_EQ(indexes.size(), static_cast<std::size_t>(threads * per_thread));
  EXPECT_EQ(*indexes.rbegin(), static_cast<std::uint64_t>(threads * per_thread - 1));
  EXPECT_EQ(scripts.back(), callback(9, "{ end: true, index: " + std::to_string(threads * per_thread) + " }"));
  EXPECT_EQ(queue.parked_count(main_document), 0u);
}

// A document goes while four threads send large and small messages to it: whatever was parked
// before it went goes with the record (the registry records the closing, then the queue forgets),
// nothing is parked after it, and sends after it fail.
TEST(ChannelDataQueue, ADocumentGoingWhileThreadsSendLeavesNoParkedData) {
  Recorder recorder;
  ChannelDataIpcQueue queue;
  ArgumentChannel channel(recorder.sink(), 1, queue);
  std::atomic<int> started{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, sender = channel] {
      ++started;
      for (int i = 0; i < 500; ++i) {
        (void)sender.send_bytes(std::string(i % 2 == 0 ? 2048 : 16, 'z'));
      }
    });
  }
  while (started.load() < 4) std::this_thread::yield();
  recorder.close(1);
  queue.forget(main_document);
  for (auto& sender : senders) sender.join();
  EXPECT_FALSE(queue.has_record(main_document));
  EXPECT_FALSE(channel.send_json("1"));
}

}  // namespace
}  // namespace orvik::bridge
