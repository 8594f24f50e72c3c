#pragma once
// The waits between attempts to reach a site that cannot be reached: they double from the first
// to the cap and stay there (2, 4, 8, 16, 32, 60, 60 … seconds by default), so a long outage
// costs one attempt a minute and never a tight loop.

#include <chrono>

namespace orvik::platform {

class RetryBackoff {
 public:
  explicit RetryBackoff(std::chrono::milliseconds first = std::chrono::seconds(2),
                        std::chrono::milliseconds cap = std::chrono::seconds(60));

  // The wait before the next attempt; each call moves one step along the schedule.
  std::chrono::milliseconds next();
  // Back to the first wait, once the site has been reached.
  void reset();

 private:
  std::chrono::milliseconds first_;
  std::chrono::milliseconds cap_;
  std::chrono::milliseconds current_;
};

}  // namespace orvik::platform
