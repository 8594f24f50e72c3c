#include "bridge/channel.hpp"

namespace orvik::bridge {

ArgumentChannel::ArgumentChannel(DocumentSink document, CallbackId id, ChannelDataIpcQueue& data)
    : end_(std::make_shared<End>(document, id, &data)) {}

ArgumentChannel::End::~End() {
  // The counter is final: no copy of the native end is left to send.
  (void)document.evaluate(end_notice_script(id, counter.load(std::memory_order_acquire)));
}

CallbackId ArgumentChannel::id() const { return end_->id; }

Status ArgumentChannel::send(ReplyBody payload) const {
  // Every message takes an index, whichever way it travels; concurrent senders get distinct ones
  // and the page restores their order.
  const ChannelMessageIndex index = end_->counter.fetch_add(1, std::memory_order_acq_rel);
  if (fits_in_script(payload)) return end_->document.evaluate(indexed_message_script(end_->id, payload, index));
  const auto data_id = end_->data->park(end_->document, std::move(payload));
  if (!data_id) return {};
  return end_->document.evaluate(fetch_script(*data_id, end_->id, index));
}

Status send_through_response_channel(const DocumentSink& document, CallbackId id, ReplyBody payload,
                                     ChannelDataIpcQueue& data) {
  if (fits_in_script(payload)) return document.evaluate(response_message_script(id, payload));
  const auto data_id = data.park(document, std::move(payload));
  if (!data_id) return {};
  return document.evaluate(fetch_script(*data_id, id, std::nullopt));
}

}  // namespace orvik::bridge
