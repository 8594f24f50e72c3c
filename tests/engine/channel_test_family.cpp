// The test-only family "channel_test" of the channel engine tests' client variant (never
// compiled into the product), with the grants that let the test pages call it: local content and
// the test server's pages, in the window `main`.
//
// "stream" sends the messages it is given through the page's channel, in order, then drops the
// channel (the end notice follows) and replies null:
//   { channel, messages: [{ json: <value> } | { jsonSize: <bytes> } | { bytes: <count> }, ...] }
// "flood" sends `count` messages [thread, sequence] from `threads` threads at once, then drops
// the channel and replies null: { channel, threads, count }.
// "later" replies `value` after `ms` milliseconds, from another thread: { ms, value }.
// "ordered" sends, from another thread, `count` channel messages 0, 1, … each followed by a script
// for the calling document that pushes "event <i>" onto window.__ordered (as an event delivery
// does), waits for that thread, then replies "replied" on the thread it was called on: { channel,
// count }.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/json/serialize.hpp>

#include "bridge/channel_ref.hpp"
#include "bridge/command_arguments.hpp"
#include "variant_extras.hpp"
#include "variant_grants.hpp"

namespace orvik {

namespace {

// One message as the page described it.
Result<bridge::ReplyBody> message_of(const boost::json::value& spec) {
  const auto* object = spec.if_object();
  if (object == nullptr) return json_reading::invalid_type(spec, "a message description");
  if (const auto* json = object->if_contains("json")) return bridge::ReplyBody{bridge::JsonText{boost::json::serialize(*json)}};
  if (const auto* size = object->if_contains("jsonSize"); size && size->is_int64() && size->get_int64() >= 2) {
    // A JSON string of exactly that many bytes.
    return bridge::ReplyBody{bridge::JsonText{"\"" + std::string(static_cast<std::size_t>(size->get_int64()) - 2, 'j') + "\""}};
  }
  if (const auto* count = object->if_contains("bytes"); count && count->is_int64() && count->get_int64() >= 0) {
    std::string bytes(static_cast<std::size_t>(count->get_int64()), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    return bridge::ReplyBody{bridge::RawBytes{std::move(bytes)}};
  }
  return Failure{"unknown message description " + boost::json::serialize(spec)};
}

Result<std::vector<bridge::ReplyBody>> messages_of(const boost::json::value& specs) {
  if (!specs.is_array()) return json_reading::invalid_type(specs, "a sequence");
  std::vector<bridge::ReplyBody> messages;
  for (const auto& spec : specs.get_array()) {
    auto message = message_of(spec);
    if (!message) return Failure{message.error()};
    messages.push_back(std::move(*message));
  }
  return messages;
}

class ChannelTestFamily final : public bridge::CommandFamily {
 public:
  ~ChannelTestFamily() override {
    std::lock_guard lock(mutex_);
    for (auto& worker : workers_) worker.join();
  }

  std::string_view name() const override { return "channel_test"; }

  bool dispatch(bridge::FamilyCall& call) override {
    if (call.command == "later") return later(call);
    if (call.command == "ordered") return ordered(call);
    if (call.command != "stream" && call.command != "flood") return false;
    const auto arguments = call.arguments();
    auto id = arguments.required("channel", bridge::decode_channel_ref);
    if (!id) {
      call.reject(id.error());
      return true;
    }
    auto channel = call.open_channel(*id);
    if (!channel) {
      call.reject(channel.error());
      return true;
    }
    if (call.command == "stream") {
      auto messages = arguments.required("messages", [](const boost::json::value& value) { return messages_of(value); });
      if (!messages) {
        call.reject(messages.error());
        return true;
      }
      // Sent at once, while the call is dispatched: every script is queued before the page can
      // fetch anything, so a fetched message arrives after all the messages that follow it.
      for (auto& message : *messages) {
        if (auto sent = channel->send(std::move(message)); !sent) std::fprintf(stderr, "send failed: %s\n", sent.error().c_str());
      }
      { auto dropped = std::move(*channel); }  // the end notice goes before the reply
      call.reply(bridge::CallReply::ok_json("null"));
      return true;
    }
    auto threads = arguments.required("threads", json_reading::decode_u32);
    auto count = arguments.required("count", json_reading::decode_u32);
    if (!threads || !count || *threads == 0) {
      call.reject(!threads ? threads.error() : !count ? count.error() : "no threads");
      return true;
    }
    spawn([call = std::move(call), channel = std::move(*channel), threads = *threads, count = *count]() mutable {
      {
        std::vector<std::thread> senders;
        for (std::uint32_t t = 0; t < threads; ++t) {
          senders.emplace_back([&channel, t, per_thread = count / threads] {
            for (std::uint32_t i = 0; i < per_thread; ++i) {
              (void)channel.send_json("[" + std::to_string(t) + "," + std::to_string(i) + "]");
            }
          });
        }
        for (auto& sender : senders) sender.join();
        auto dropped = std::move(channel);
      }
      call.reply(bridge::CallReply::ok_json("null"));
    });
    return true;
  }

 private:
  bool ordered(bridge::FamilyCall& call) {
    const auto arguments = call.arguments();
    auto id = arguments.required("channel", bridge::decode_channel_ref);
    auto count = arguments.required("count", json_reading::decode_u32);
    if (!id || !count || !call.caller.document) {
      call.reject(!id ? id.error() : !count ? count.error() : "no document");
      return true;
    }
    auto channel = call.open_channel(*id);
    if (!channel) {
      call.reject(channel.error());
      return true;
    }
    // Made off the UI thread, so they wait in its queue when the reply is made.
    std::thread([&channel, &document = *call.caller.document, count = *count] {
      for (std::uint32_t i = 0; i < count; ++i) {
        (void)channel->send_json(std::to_string(i));
        (void)document.evaluate("window.__ordered.push('event " + std::to_string(i) + "')");
      }
    }).join();
    call.reply(bridge::CallReply::ok_json(R"("replied")"));
    return true;
  }

  bool later(bridge::FamilyCall& call) {
    const auto arguments = call.arguments();
    auto ms = arguments.required("ms", json_reading::decode_u32);
    auto value = arguments.required("value", json_reading::decode_json);
    if (!ms || !value) {
      call.reject(!ms ? ms.error() : value.error());
      return true;
    }
    spawn([call = std::move(call), ms = *ms, text = boost::json::serialize(*value)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      call.reply(bridge::CallReply::ok_json(text));
    });
    return true;
  }

  void spawn(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    workers_.emplace_back(std::move(work));
  }

  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

constexpr std::string_view main_window[] = {"main"};
constexpr std::string_view test_server_pages = ORVIK_CHANNEL_TEST_REMOTE_PATTERN;

constexpr bridge::GrantRecord channel_test_grants[] = {
    {.command = "plugin:channel_test|stream", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:channel_test|stream", .remote = true, .url_pattern = test_server_pages, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:channel_test|flood", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:channel_test|flood", .remote = true, .url_pattern = test_server_pages, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:channel_test|later", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
    {.command = "plugin:channel_test|ordered", .remote = false, .url_pattern = {}, .window_patterns = main_window, .webview_patterns = {}},
};

}  // namespace

std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& /*flavour*/) {
  std::vector<std::unique_ptr<bridge::CommandFamily>> families;
  families.push_back(std::make_unique<ChannelTestFamily>());
  return families;
}

void add_variant_grants(bridge::PermissionData& permissions) {
  test_support::merge_variant_grants(permissions, channel_test_grants);
}

}  // namespace orvik
