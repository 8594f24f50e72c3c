/*
 * Keeps the large channel payloads of each document behind one mutex. `park` stores a payload
 * under a fresh id in its document's record, `take` removes it when the page fetches it, and
 * `forget` and `forget_webview` drop whole records when a document or a web view goes. A record is
 * made on the first park for a document and stays, even when empty, until it is forgotten, and
 * data ids are unique only within one record.
 */
#include "bridge/channel_data_queue.hpp"

#include <vector>

namespace orvik::bridge {

ChannelDataId take_data_id(ChannelDataRecord& record) {
  ChannelDataId id = record.next_data_id++;  // unsigned: wraps to 0 after 4294967295
  while (record.parked.contains(id)) id = record.next_data_id++;
  return id;
}

std::optional<ChannelDataId> ChannelDataIpcQueue::park(const DocumentSink& sink, ReplyBody payload) {
  std::lock_guard lock(mutex_);
  // Checked under the queue's lock: a document is marked gone before its record is forgotten, so
  // a payload is either refused here or parked where forgetting removes it.
  if (!sink.is_live()) return std::nullopt;
  // `try_emplace` leaves an existing record as it is, and makes an empty record with ids from 0
  // the first time a document parks.
  auto record = records_.try_emplace(sink.document()).first;
  const ChannelDataId id = take_data_id(record->second);
  record->second.parked.emplace(id, std::move(payload));
  return id;
}

std::optional<ReplyBody> ChannelDataIpcQueue::take(const web::DocumentRef& document, ChannelDataId id) {
  std::lock_guard lock(mutex_);
  auto record = records_.find(document);
  if (record == records_.end()) return std::nullopt;
  auto found = record->second.parked.find(id);
  if (found == record->second.parked.end()) return std::nullopt;
  // The payload is moved out and its entry erased, so an id can be taken only once; a second take
  // of it finds nothing.
  ReplyBody payload = std::move(found->second);
  record->second.parked.erase(found);
  return payload;
}

void ChannelDataIpcQueue::forget(const web::DocumentRef& document) {
  std::unordered_map<ChannelDataId, ReplyBody> dropped;
  {
    std::lock_guard lock(mutex_);
    auto record = records_.find(document);
    if (record == records_.end()) return;
    dropped = std::move(record->second.parked);
    records_.erase(record);
  }
  // Large payloads are freed after the lock is released.
}

void ChannelDataIpcQueue::forget_webview(web::WebviewId webview) {
  std::vector<ChannelDataRecord> dropped;
  {
    std::lock_guard lock(mutex_);
    // Collects the records that follow this key for as long as they belong to the web view; the
    // moved records are destroyed with `dropped` after the lock scope ends.
    auto first = records_.lower_bound(web::DocumentRef{webview, {}});
    auto last = first;
    while (last != records_.end() && last->first.webview == webview) dropped.push_back(std::move((last++)->second));
    records_.erase(first, last);
  }
}

bool ChannelDataIpcQueue::has_record(const web::DocumentRef& document) const {
  std::lock_guard lock(mutex_);
  return records_.contains(document);
}

std::size_t ChannelDataIpcQueue::parked_count(const web::DocumentRef& document) const {
  std::lock_guard lock(mutex_);
  auto record = records_.find(document);
  return record == records_.end() ? 0 : record->second.parked.size();
}

}  // namespace orvik::bridge
