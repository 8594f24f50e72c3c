#include "bridge/event_registry.hpp"

namespace orvik::bridge {

void PageSubscriptions::add(std::string_view webview_label, std::string_view event, EventTarget target, EventId id) {
  std::lock_guard lock(mutex_);
  auto webview = webviews_.find(webview_label);
  if (webview == webviews_.end()) webview = webviews_.emplace(std::string(webview_label), Events{}).first;
  auto entries = webview->second.find(event);
  if (entries == webview->second.end()) entries = webview->second.emplace(std::string(event), std::map<EventId, EventTarget>{}).first;
  entries->second.insert_or_assign(id, std::move(target));
}

void PageSubscriptions::remove(std::string_view webview_label, std::string_view event, EventId id) {
  std::lock_guard lock(mutex_);
  auto webview = webviews_.find(webview_label);
  if (webview == webviews_.end()) return;
  auto entries = webview->second.find(event);
  if (entries == webview->second.end()) return;
  entries->second.erase(id);
  // Empty levels go, so a web view that listened to many names once does not keep them all.
  if (entries->second.empty()) webview->second.erase(entries);
  if (webview->second.empty()) webviews_.erase(webview);
}

void PageSubscriptions::remove_webview(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  if (auto webview = webviews_.find(webview_label); webview != webviews_.end()) webviews_.erase(webview);
}

std::optional<std::vector<EventId>> PageSubscriptions::collect(std::string_view webview_label, std::string_view event,
                                                               const EventTarget* filter) const {
  std::lock_guard lock(mutex_);
  auto webview = webviews_.find(webview_label);
  if (webview == webviews_.end()) return std::nullopt;
  auto entries = webview->second.find(event);
  if (entries == webview->second.end()) return std::nullopt;
  std::vector<EventId> ids;
  ids.reserve(entries->second.size());
  for (const auto& [id, target] : entries->second) {
    if (filter == nullptr || event_target_serves(target, *filter)) ids.push_back(id);
  }
  return ids;
}

std::size_t PageSubscriptions::size() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [label, events] : webviews_) {
    for (const auto& [name, entries] : events) count += entries.size();
  }
  return count;
}

}  // namespace orvik::bridge
