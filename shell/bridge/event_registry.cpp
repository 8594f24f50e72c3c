/*
 * Keeps page subscriptions in nested maps, document to event name to identifier to target, with
 * every method taking the one mutex. Emits read it through collect, which copies identifiers out
 * so that delivery runs without the lock. Removal prunes empty levels, so lookups and size see
 * only entries that still exist.
 */
#include "bridge/event_registry.hpp"

namespace orvik::bridge {

void PageSubscriptions::add(const web::DocumentRef& document, std::string_view event, EventTarget target,
                            EventId id) {
  std::lock_guard lock(mutex_);
  auto& events = documents_[document];
  auto entries = events.find(event);
  // Find first, then emplace, so a std::string key is built only when the name is new for this
  // document.
  if (entries == events.end()) entries = events.emplace(std::string(event), std::map<EventId, EventTarget>{}).first;
  // A repeated identifier replaces the stored target instead of adding a second entry.
  entries->second.insert_or_assign(id, std::move(target));
}

void PageSubscriptions::remove(const web::DocumentRef& document, std::string_view event, EventId id) {
  std::lock_guard lock(mutex_);
  auto found = documents_.find(document);
  if (found == documents_.end()) return;
  auto entries = found->second.find(event);
  if (entries == found->second.end()) return;
  entries->second.erase(id);
  // Empty levels go, so a document that listened to many names once does not keep them all.
  if (entries->second.empty()) found->second.erase(entries);
  if (found->second.empty()) documents_.erase(found);
}

void PageSubscriptions::remove_document(const web::DocumentRef& document) {
  std::lock_guard lock(mutex_);
  documents_.erase(document);
}

void PageSubscriptions::remove_webview(web::WebviewId webview) {
  std::lock_guard lock(mutex_);
  // Erases the run of documents from the first one ordered at or after {webview, {}} up to the
  // first one of another web view.
  auto first = documents_.lower_bound(web::DocumentRef{webview, {}});
  auto last = first;
  while (last != documents_.end() && last->first.webview == webview) ++last;
  documents_.erase(first, last);
}

std::vector<std::pair<web::DocumentRef, std::vector<EventId>>> PageSubscriptions::collect(
    std::string_view event, const EmitTargets* filter) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<web::DocumentRef, std::vector<EventId>>> served;
  for (const auto& [document, events] : documents_) {
    auto entries = events.find(event);
    if (entries == events.end()) continue;
    std::vector<EventId> ids;
    ids.reserve(entries->second.size());
    for (const auto& [id, target] : entries->second) {
      if (filter == nullptr || event_targets_serve(target, *filter)) ids.push_back(id);
    }
    // A document whose entries all fail the filter is still returned, with an empty list, and the
    // bus still sends it a delivery script with [].
    served.emplace_back(document, std::move(ids));
  }
  return served;
}

bool PageSubscriptions::any_entry(std::string_view event, const std::function<bool(const EventTarget&)>& test) const {
  std::lock_guard lock(mutex_);
  for (const auto& [document, events] : documents_) {
    auto entries = events.find(event);
    if (entries == events.end()) continue;
    for (const auto& [id, target] : entries->second) {
      // Stops at the first passing entry; the order of documents and events decides nothing else.
      if (test(target)) return true;
    }
  }
  return false;
}

std::size_t PageSubscriptions::size() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [document, events] : documents_) {
    for (const auto& [name, entries] : events) count += entries.size();
  }
  return count;
}

}  // namespace orvik::bridge
