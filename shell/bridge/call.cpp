#include "bridge/call.hpp"

namespace orvik::bridge {

void Responder::reply(CallReply reply) {
  ReplyHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler.swap(handler_);
  }
  if (handler) handler(std::move(reply));
}

void Responder::drop() {
  ReplyHandler handler;
  std::lock_guard lock(mutex_);
  handler.swap(handler_);
  // `handler` ends after the lock is released (locals end in reverse order).
}

}  // namespace orvik::bridge
