/*
 * Carries emits to page subscriptions and native listeners, and defers changes to the bus made
 * from inside its own listeners. An emit serializes its payload once and drops to no filter when
 * any target is "Any". It is then either queued on this bus's running dispatch or run at once:
 * first a delivery script per subscribed document, then the native listeners. A thread-local chain
 * of Dispatch records, one per running emit, tells listen, unlisten and emit whether this bus is
 * mid-dispatch on the current thread. The outermost emit drains the held queue in order. Listeners
 * sit in a mutex-guarded map and are copied out before being called, so no lock is held while they
 * run.
 */
#include "bridge/event_bus.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <variant>

#include <boost/json/serialize.hpp>

#include "bridge/event_scripts.hpp"
#include "support/overloaded.hpp"

namespace orvik::bridge {

// One emit calling its native listeners on this thread, and what those listeners asked of the
// bus meanwhile, in the order they asked.
struct EventBus::Dispatch {
  struct HeldListen {
    std::string event;
    Listener listener;
  };
  struct HeldUnlisten {
    EventId id = 0;
  };
  struct HeldEmit {
    EventName event;
    std::string payload;
    std::optional<EmitTargets> filter;
  };

  const EventBus* bus = nullptr;
  Dispatch* outer = nullptr;  // a dispatch of another bus further up this thread's stack
  std::deque<std::variant<HeldListen, HeldUnlisten, HeldEmit>> held;
};

// One chain per thread: a dispatch running on another thread never causes a call on this thread to
// be held.
thread_local EventBus::Dispatch* EventBus::innermost_dispatch_ = nullptr;

// Walks the whole chain, not just the innermost record. A listener of bus A that emits on bus B
// runs B's emit at once, while a further emit on A, made from B's listeners, is still held by A's
// dispatch further up.
EventBus::Dispatch* EventBus::current_dispatch() const {
  for (Dispatch* dispatch = innermost_dispatch_; dispatch != nullptr; dispatch = dispatch->outer) {
    if (dispatch->bus == this) return dispatch;
  }
  return nullptr;
}

Result<EventId> EventBus::subscribe_page(const DocumentSink& page, const EventName& event, const EventTarget& target,
                                         CallbackId handler) {
  // The identifier is taken before the script is queued; on failure it stays spent and nothing is
  // recorded.
  const EventId id = next_id();
  if (auto queued = page.evaluate(subscription_script(event, target, id, handler)); !queued) {
    return Failure{std::move(queued).error()};
  }
  // Recorded only after the script was queued, so the native registry never lists a subscription
  // whose script never reached the document.
  pages_.add(page.document(), event.text(), target, id);
  return id;
}

void EventBus::unsubscribe_page(const web::DocumentRef& page, const EventName& event, EventId id) {
  pages_.remove(page, event.text(), id);
}

Status EventBus::emit(const EventName& event, const boost::json::value& payload) {
  return emit_to(EventTarget::any(), event, payload);
}

Status EventBus::emit_to(const EventTarget& target, const EventName& event, const boost::json::value& payload) {
  return emit_to_each(EmitTargets{target}, event, payload);
}

Status EventBus::emit_to_each(EmitTargets targets, const EventName& event, const boost::json::value& payload) {
  std::string text = boost::json::serialize(payload);
  // Example: targets {Window "main", Any} make to_all true, so filter stays empty and the emit
  // reaches every subscription, just as emit() would.
  const bool to_all =
      std::any_of(targets.begin(), targets.end(), [](const EventTarget& t) { return t.kind == EventTargetKind::any; });
  std::optional<EmitTargets> filter;
  if (!to_all) filter = std::move(targets);
  // A held emit reports success now; whatever it meets when it is carried out later is never
  // returned to this caller.
  if (Dispatch* dispatch = current_dispatch()) {
    dispatch->held.emplace_back(Dispatch::HeldEmit{event, std::move(text), std::move(filter)});
    return {};
  }
  return emit_now(event, std::move(text), filter ? &*filter : nullptr);
}

Status EventBus::emit_now(const EventName& event, std::string payload, const EmitTargets* filter) {
  if (auto delivered = deliver_to_pages(event, payload, filter); !delivered) return delivered;

  // The record lives in this stack frame; Restore's destructor pops it on every exit, including
  // unwinding out of a listener.
  Dispatch dispatch{this, innermost_dispatch_, {}};
  innermost_dispatch_ = &dispatch;
  struct Restore {
    Dispatch* outer;
    ~Restore() { innermost_dispatch_ = outer; }
  } restore{dispatch.outer};

  call_listeners(event, payload, filter);
  // What the listeners asked for runs now, still as part of this dispatch: what the listeners of
  // a held emit ask for joins the end of the same queue.
  while (!dispatch.held.empty()) {
    // The entry is moved out and popped before it is visited, because the visit may push new
    // entries onto this same deque.
    auto next = std::move(dispatch.held.front());
    dispatch.held.pop_front();
    std::visit(Overloaded{
                   [&](Dispatch::HeldListen& held) { add_listener(held.event, std::move(held.listener)); },
                   [&](Dispatch::HeldUnlisten& held) { remove_listener(held.id); },
                   [&](Dispatch::HeldEmit& held) {
                     const EmitTargets* held_filter = held.filter ? &*held.filter : nullptr;
                     // A held emit has no caller left to report to; one that fails serves no
                     // listeners, like any failed emit.
                     if (deliver_to_pages(held.event, held.payload, held_filter)) {
                       call_listeners(held.event, held.payload, held_filter);
                     }
                   },
               },
               next);
  }
  return {};
}

Status EventBus::deliver_to_pages(const EventName& event, std::string_view payload, const EmitTargets* filter) {
  // collect copies identifiers under the registry's lock, so the deliveries below run without that
  // lock held.
  for (const auto& [page, ids] : pages_.collect(event.text(), filter)) {
    // A document that went since the collection is skipped, not an error of the emit: its
    // subscriptions end with it, and the documents still here are served.
    (void)documents_.deliver(page, web::ScriptDelivery{delivery_script(event, payload, ids)});
  }
  return {};
}

void EventBus::call_listeners(const EventName& event, std::string_view payload, const EmitTargets* filter) {
  // Copies are taken under the lock and called after it is released, so a listener running on
  // another thread can still listen or unlisten without deadlocking. A listener removed after the
  // copy is still called once in this round.
  std::vector<Listener> serving;
  {
    std::lock_guard lock(listeners_mutex_);
    auto found = listeners_.find(event.text());
    if (found == listeners_.end()) return;
    for (const auto& listener : found->second) {
      if (filter == nullptr || event_targets_serve(listener.target, *filter)) serving.push_back(listener);
    }
  }
  for (const auto& listener : serving) (*listener.call)(NativeEvent{event.text(), payload, listener.id});
}

EventId EventBus::listen(const EventName& event, EventTarget target, NativeListener listener) {
  // The callable is shared, so copies made in call_listeners stay usable after the entry is
  // removed.
  Listener entry{next_id(), std::move(target), std::make_shared<const NativeListener>(std::move(listener))};
  const EventId id = entry.id;
  if (Dispatch* dispatch = current_dispatch()) {
    // The identifier is returned now, though the listener is only added when the queue reaches it;
    // an unlisten of that identifier queued later runs after it and removes it.
    dispatch->held.emplace_back(Dispatch::HeldListen{event.text(), std::move(entry)});
  } else {
    add_listener(event.text(), std::move(entry));
  }
  return id;
}

void EventBus::unlisten(EventId id) {
  if (Dispatch* dispatch = current_dispatch()) {
    dispatch->held.emplace_back(Dispatch::HeldUnlisten{id});
  } else {
    remove_listener(id);
  }
}

void EventBus::add_listener(const std::string& event, Listener listener) {
  std::lock_guard lock(listeners_mutex_);
  listeners_[event].push_back(std::move(listener));
}

void EventBus::remove_listener(EventId id) {
  std::lock_guard lock(listeners_mutex_);
  for (auto entries = listeners_.begin(); entries != listeners_.end(); ++entries) {
    // Identifiers come from one counter, so the first event whose list shrinks holds the only
    // match and the search stops there; an unknown identifier changes nothing.
    if (std::erase_if(entries->second, [id](const Listener& listener) { return listener.id == id; }) != 0) {
      if (entries->second.empty()) listeners_.erase(entries);
      return;
    }
  }
}

}  // namespace orvik::bridge
