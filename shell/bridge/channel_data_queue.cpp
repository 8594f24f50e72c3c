#include "bridge/channel_data_queue.hpp"

namespace orvik::bridge {

ChannelDataId take_data_id(ChannelDataRecord& record) {
  ChannelDataId id = record.next_data_id++;  // unsigned: wraps to 0 after 4294967295
  while (record.parked.contains(id)) id = record.next_data_id++;
  return id;
}

std::optional<ChannelDataId> ChannelDataIpcQueue::park(const ScriptSink& webview, ReplyBody payload) {
  std::lock_guard lock(mutex_);
  // Checked under the queue's lock: a web view is closed before its record is forgotten, so a
  // payload is either refused here or parked where forgetting removes it.
  if (!webview.is_open()) return std::nullopt;
  auto record = records_.find(webview.webview_label());
  if (record == records_.end()) record = records_.emplace(webview.webview_label(), ChannelDataRecord{}).first;
  const ChannelDataId id = take_data_id(record->second);
  record->second.parked.emplace(id, std::move(payload));
  return id;
}

std::optional<ReplyBody> ChannelDataIpcQueue::take(std::string_view webview_label, ChannelDataId id) {
  std::lock_guard lock(mutex_);
  auto record = records_.find(webview_label);
  if (record == records_.end()) return std::nullopt;
  auto found = record->second.parked.find(id);
  if (found == record->second.parked.end()) return std::nullopt;
  ReplyBody payload = std::move(found->second);
  record->second.parked.erase(found);
  return payload;
}

void ChannelDataIpcQueue::forget(std::string_view webview_label) {
  std::unordered_map<ChannelDataId, ReplyBody> dropped;
  {
    std::lock_guard lock(mutex_);
    auto record = records_.find(webview_label);
    if (record == records_.end()) return;
    dropped = std::move(record->second.parked);
    records_.erase(record);
  }
  // Large payloads are freed after the lock is released.
}

bool ChannelDataIpcQueue::has_record(std::string_view webview_label) const {
  std::lock_guard lock(mutex_);
  return records_.contains(webview_label);
}

std::size_t ChannelDataIpcQueue::parked_count(std::string_view webview_label) const {
  std::lock_guard lock(mutex_);
  auto record = records_.find(webview_label);
  return record == records_.end() ? 0 : record->second.parked.size();
}

}  // namespace orvik::bridge
