#pragma once
// `ChannelDataIpcQueue`: channel payloads too large to hand to a page in a script, parked until
// the page fetches them ("plugin:__ORVIK_CHANNEL__|fetch" with the data id in a header). One
// record per web view label; everything behind one lock.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/call.hpp"
#include "bridge/script_sink.hpp"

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
  // Parks `payload` for the web view of `webview` and returns its data id. When that web view is
  // already closed, the payload is dropped and nothing is returned: no page will fetch it.
  [[nodiscard]] std::optional<ChannelDataId> park(const ScriptSink& webview, ReplyBody payload);

  // Takes the payload parked under `id` for the web view `webview_label` out of the queue.
  [[nodiscard]] std::optional<ReplyBody> take(std::string_view webview_label, ChannelDataId id);

  // Removes the record of a web view with all its parked payloads (the web view was closed).
  void forget(std::string_view webview_label);

  // --- inspection ---
  [[nodiscard]] bool has_record(std::string_view webview_label) const;
  [[nodiscard]] std::size_t parked_count(std::string_view webview_label) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ChannelDataRecord, std::less<>> records_;
};

}  // namespace orvik::bridge
