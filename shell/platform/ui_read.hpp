#pragma once
// Reading UI-thread state from a task: the read is posted to the UI thread and the task waits
// on a one-shot future for its result. Hold no lock across this wait, and never call it on the
// UI thread itself (it would wait for itself).

#include <cassert>
#include <future>
#include <memory>
#include <utility>

#include "platform/platform.hpp"

namespace orvik::platform {

template <class Read>
auto read_on_ui(Platform& platform, Read read) -> Result<decltype(read())> {
  using Value = decltype(read());
  assert(!platform.on_ui_thread());
  auto promise = std::make_shared<std::promise<Value>>();
  auto future = promise->get_future();
  // The queued task holds the only reference, so a task dropped unrun breaks the promise.
  platform.post_to_ui([promise = std::move(promise), read = std::move(read)]() mutable { promise->set_value(read()); });
  try {
    return future.get();
  } catch (const std::future_error&) {
    // The event loop ended and dropped the read before running it.
    return Failure{"the event loop has ended"};
  }
}

}  // namespace orvik::platform
