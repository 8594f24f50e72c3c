/*
 * Produces doubling waits up to a cap, with reset() returning to the first.
 */
#include "platform/offline/retry_backoff.hpp"

#include <algorithm>

namespace orvik::platform {

// first is at least 1 ms, so doubling always grows, and cap is never below first.
RetryBackoff::RetryBackoff(std::chrono::milliseconds first, std::chrono::milliseconds cap)
    : first_(std::max(first, std::chrono::milliseconds(1))), cap_(std::max(cap, first_)), current_(first_) {}

std::chrono::milliseconds RetryBackoff::next() {
  const auto wait = current_;
  // Doubling stops at the cap: 32 s gives 60 s, not 64 s.
  current_ = std::min(current_ * 2, cap_);
  return wait;
}

void RetryBackoff::reset() { current_ = first_; }

}  // namespace orvik::platform
