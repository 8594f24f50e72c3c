#pragma once
// The native registry of page subscriptions: which document listens to which event, with which
// target and under which identifier. Guarded by one lock; safe to use from any thread.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/event_target.hpp"
#include "web/document.hpp"

namespace orvik::bridge {

// Identifies one subscription, page or native.
using EventId = std::uint32_t;

class PageSubscriptions {
 public:
  void add(const web::DocumentRef& document, std::string_view event, EventTarget target, EventId id);
  // Removes the one entry; nothing happens when the document holds no such entry for the event.
  void remove(const web::DocumentRef& document, std::string_view event, EventId id);
  // Removes every entry of a document that is gone, or of every document of a web view.
  void remove_document(const web::DocumentRef& document);
  void remove_webview(web::WebviewId webview);

  // Per document that holds entries for `event`: the identifiers of those entries that an emit
  // to `filter` serves (every entry when there is no filter), possibly none.
  [[nodiscard]] std::vector<std::pair<web::DocumentRef, std::vector<EventId>>> collect(
      std::string_view event, const EmitTargets* filter) const;
  // Whether the registry holds an entry for `event` whose target passes `test`.
  [[nodiscard]] bool any_entry(std::string_view event, const std::function<bool(const EventTarget&)>& test) const;

  [[nodiscard]] std::size_t size() const;

 private:
  // Per event name, per identifier: the subscription's target.
  using Events = std::map<std::string, std::map<EventId, EventTarget>, std::less<>>;

  mutable std::mutex mutex_;
  std::map<web::DocumentRef, Events> documents_;
};

}  // namespace orvik::bridge
