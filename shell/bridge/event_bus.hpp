#pragma once
// The event bus: named events with a JSON payload between native code and the pages of all web
// views. A page subscribes from its document (the subscription lives in the document's registry
// and in the native registry of page subscriptions, and ends with the document); native code
// subscribes with listeners. Emits reach pages through a delivery script for each subscribed
// document, then the native listeners.
//
// Every operation may be called from any thread. Native listeners run on the thread that emits;
// an emit, listen or unlisten made on that thread while its listeners run is held and carried
// out, in order, once the running emit has called its listeners.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/call.hpp"
#include "bridge/document_sink.hpp"
#include "bridge/event_name.hpp"
#include "bridge/event_registry.hpp"
#include "bridge/event_target.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// What a native listener receives: the event name, the payload as JSON text and the identifier
// of the listener's own subscription.
struct NativeEvent {
  std::string_view name;
  std::string_view payload;
  EventId id = 0;
};
using NativeListener = std::function<void(const NativeEvent&)>;

class EventBus {
 public:
  explicit EventBus(const DocumentHost& documents) : documents_(documents) {}
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;

  // ---- page subscriptions ----

  // Subscribes the document of `page` to `event`: takes the next identifier, queues the
  // subscription script for that document and records the subscription. Fails, with nothing
  // recorded, when the script cannot be queued.
  [[nodiscard]] Result<EventId> subscribe_page(const DocumentSink& page, const EventName& event,
                                               const EventTarget& target, CallbackId handler);
  // Forgets one subscription of the document; the page has already released its callback.
  void unsubscribe_page(const web::DocumentRef& page, const EventName& event, EventId id);
  // Forgets every subscription of a document that is gone, or of every document of a web view.
  void forget_document(const web::DocumentRef& page) { pages_.remove_document(page); }
  void forget_webview(web::WebviewId webview) { pages_.remove_webview(webview); }

  // ---- emits ----

  // To every page subscription and native listener of the event.
  [[nodiscard]] Status emit(const EventName& event, const boost::json::value& payload);
  // To the subscriptions and listeners that `target` serves (see event_target_serves); a target of
  // kind "Any" is an emit to all. A document that is gone by the time its delivery is queued is
  // skipped.
  [[nodiscard]] Status emit_to(const EventTarget& target, const EventName& event, const boost::json::value& payload);
  // To the subscriptions and listeners that any of `targets` serves, each served once.
  [[nodiscard]] Status emit_to_each(EmitTargets targets, const EventName& event, const boost::json::value& payload);

  // ---- native listeners ----

  EventId listen(const EventName& event, EventTarget target, NativeListener listener);
  void unlisten(EventId id);

  // The next identifier of the counter that page and native subscriptions share.
  EventId next_id() { return next_id_.fetch_add(1, std::memory_order_relaxed); }

  const PageSubscriptions& page_subscriptions() const { return pages_; }

 private:
  struct Listener {
    EventId id = 0;
    EventTarget target;
    std::shared_ptr<const NativeListener> call;
  };
  struct Dispatch;

  Status emit_now(const EventName& event, std::string payload, const EmitTargets* filter);
  Status deliver_to_pages(const EventName& event, std::string_view payload, const EmitTargets* filter);
  void call_listeners(const EventName& event, std::string_view payload, const EmitTargets* filter);
  void add_listener(const std::string& event, Listener listener);
  void remove_listener(EventId id);
  // The dispatch running on this thread for this bus, if any.
  Dispatch* current_dispatch() const;

  // The dispatches running on this thread, innermost first (chained).
  static thread_local Dispatch* innermost_dispatch_;

  const DocumentHost& documents_;
  std::atomic<EventId> next_id_{0};
  PageSubscriptions pages_;
  std::mutex listeners_mutex_;
  std::map<std::string, std::vector<Listener>, std::less<>> listeners_;
};

}  // namespace orvik::bridge
