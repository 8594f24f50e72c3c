#pragma once
// What a web view does while the site it loads cannot be reached: show the local offline page in
// place of the engine's error text, try again on a growing schedule and at once when the system
// reports the network back, and hand the window back to the site as soon as a load commits. Pure
// rules: the backend feeds in the engine's events and the clock, and carries out the steps.
//
// History stays clean: the offline page replaces a local page (the loading page) instead of
// adding to it, and every retry replaces the offline page, so once the site has loaded, going
// back never lands on the offline page.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/offline/load_failure.hpp"
#include "platform/offline/retry_backoff.hpp"

namespace orvik::platform {

// What the backend does next. Every member is independent; all may be empty.
struct RecoverySteps {
  bool handled = false;                    // the failure is covered: suppress the engine's error page
  std::optional<std::string> load;         // navigate to this address (a new history entry)
  std::optional<std::string> replace;      // replace the current document with this address
  std::optional<std::chrono::milliseconds> arm_retry;  // (re)arm the one retry timer
  bool cancel_retry = false;               // disarm it
};

class OfflineRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  // `offline_page`: absolute address of the local offline page, without fragment.
  explicit OfflineRecovery(std::string offline_page, RetryBackoff backoff = RetryBackoff{},
                           std::chrono::milliseconds min_interval = std::chrono::seconds(1));

  // The main frame's load failed.
  RecoverySteps on_load_failed(const LoadFailure& failure, Clock::time_point now);
  // A main-frame load committed at `url`.
  RecoverySteps on_committed(std::string_view url);
  // The retry timer went off.
  RecoverySteps on_retry_due(Clock::time_point now);
  // The system's network monitor reports that the network is available again.
  RecoverySteps on_network_available(Clock::time_point now);

  bool offline() const { return target_.has_value(); }

 private:
  bool is_offline_page(std::string_view url) const;
  bool is_local(std::string_view url) const;
  RecoverySteps attempt(Clock::time_point now);

  std::string offline_page_;
  std::string local_origin_;  // scheme and authority of the offline page, with the "/" after them
  RetryBackoff backoff_;
  std::chrono::milliseconds min_interval_;
  std::optional<std::string> committed_;    // the address of the document on screen, if any
  std::optional<std::string> target_;       // set while the site cannot be reached
  std::optional<Clock::time_point> last_attempt_;
};

}  // namespace orvik::platform
