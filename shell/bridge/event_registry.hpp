#pragma once
// The native registry of page subscriptions: which web view listens to which event, with which
// target and under which identifier. Guarded by one lock; safe to use from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/event_target.hpp"

namespace orvik::bridge {

// Identifies one subscription, page or native.
using EventId = std::uint32_t;

class PageSubscriptions {
 public:
  void add(std::string_view webview_label, std::string_view event, EventTarget target, EventId id);
  // Removes the one entry; nothing happens when the web view holds no such entry for the event.
  void remove(std::string_view webview_label, std::string_view event, EventId id);
  // Removes every entry of the web view (closed or destroyed).
  void remove_webview(std::string_view webview_label);

  // The identifiers of the web view's entries for `event` that an emit to `filter` serves
  // (every entry when there is no filter); nothing when the web view holds no entry for the event.
  [[nodiscard]] std::optional<std::vector<EventId>> collect(std::string_view webview_label, std::string_view event,
                                                            const EventTarget* filter) const;

  [[nodiscard]] std::size_t size() const;

 private:
  // Per event name, per identifier: the subscription's target.
  using Events = std::map<std::string, std::map<EventId, EventTarget>, std::less<>>;

  mutable std::mutex mutex_;
  std::map<std::string, Events, std::less<>> webviews_;
};

}  // namespace orvik::bridge
