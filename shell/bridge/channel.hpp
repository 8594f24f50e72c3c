#pragma once
// Native ends of channels: streams of messages from the native side to one page-side function.
//
// An argument channel is made from a `ChannelRef` that a page passed as a command argument; the
// command keeps it and sends whenever it likes, from any thread. Its messages carry a running
// index, which the page uses to deliver them in order, and when the last copy of the native end
// is dropped the page is told the index one past the last message (the end notice).
//
// A response channel carries the single reply of a posted call back to the call's success
// callback; its message has no index and it sends no end notice.

#include <atomic>
#include <memory>

#include "bridge/call.hpp"
#include "bridge/channel_data_queue.hpp"
#include "bridge/channel_scripts.hpp"
#include "bridge/document_sink.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

class ArgumentChannel {
 public:
  // The native end of the page's channel `id` in the document of `document`; large messages are
  // parked in `data`, which must outlive every copy of the channel.
  ArgumentChannel(DocumentSink document, CallbackId id, ChannelDataIpcQueue& data);

  [[nodiscard]] CallbackId id() const;

  // Sends one message. Fails when the document is gone (the message is lost, nothing is
  // retried); a large message for a document gone meanwhile is dropped, and that counts as
  // success.
  Status send(ReplyBody payload) const;
  Status send_json(std::string json_text) const { return send(JsonText{std::move(json_text)}); }
  Status send_bytes(std::string bytes) const { return send(RawBytes{std::move(bytes)}); }

 private:
  // Shared by every copy of the native end; sends the end notice when the last copy goes.
  struct End {
    DocumentSink document;
    CallbackId id;
    ChannelDataIpcQueue* data;
    std::atomic<ChannelMessageIndex> counter{0};
    End(DocumentSink sink, CallbackId channel, ChannelDataIpcQueue* queue)
        : document(sink), id(channel), data(queue) {}
    ~End();
  };
  std::shared_ptr<End> end_;
};

// Sends the reply body of a posted call to the success callback `id` in the document of `document`.
Status send_through_response_channel(const DocumentSink& document, CallbackId id, ReplyBody payload,
                                     ChannelDataIpcQueue& data);

}  // namespace orvik::bridge
