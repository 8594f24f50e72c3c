#pragma once
// `ChannelDataIpcQueue`: channel payloads too large to hand to a page in a script, parked until
// the page fetches them ("plugin:__ORVIK_CHANNEL__|fetch" with the data id in a header). One
// record per document (the fetch comes from the document the data was parked for); everything
// behind one lock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/call.hpp"
#include "bridge/document_sink.hpp"
#include "web/document.hpp"

namespace orvik::bridge {

using ChannelDataId = std::uint32_t;

// The parked payloads of one web view and the id the next one gets.
struct ChannelDataRecord {
  ChannelDataId next_data_id = 0;
  std::unordered_map<ChannelDataId, ReplyBody> parked;
};

// The next free data id of `record`: the next id, wrapping from 4294967295 to 0, skipping ids
// that still hold a payload. Advances `record.next_data_id` past the id it returns.
[[nodiscard]] ChannelDataId take_data_id(ChannelDataRecord& record);

class ChannelDataIpcQueue {
 public:
  // Parks `payload` for the document of `sink` and returns its data id. When that document is
  // already gone, the payload is dropped and nothing is returned: no page will fetch it.
  [[nodiscard]] std::optional<ChannelDataId> park(const DocumentSink& sink, ReplyBody payload);

  // Takes the payload parked under `id` for `document` out of the queue.
  [[nodiscard]] std::optional<ReplyBody> take(const web::DocumentRef& document, ChannelDataId id);

  // Removes the record of a document with all its parked payloads (the document is gone).
  void forget(const web::DocumentRef& document);
  // Removes the records of every document of a web view (the web view is gone).
  void forget_webview(web::WebviewId webview);

  // --- inspection ---
  [[nodiscard]] bool has_record(const web::DocumentRef& document) const;
  [[nodiscard]] std::size_t parked_count(const web::DocumentRef& document) const;

 private:
  mutable std::mutex mutex_;
  std::map<web::DocumentRef, ChannelDataRecord> records_;
};

}  // namespace orvik::bridge
