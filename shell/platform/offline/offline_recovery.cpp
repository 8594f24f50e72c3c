#include "platform/offline/offline_recovery.hpp"

#include "platform/offline/offline_page_link.hpp"

namespace orvik::platform {
namespace {

// "scheme://authority/" of an absolute address, or the whole address when it has no path.
std::string origin_prefix(std::string_view address) {
  const auto authority = address.find("://");
  if (authority == std::string_view::npos) return std::string(address);
  const auto path = address.find('/', authority + 3);
  return std::string(address.substr(0, path == std::string_view::npos ? address.size() : path + 1));
}

std::chrono::seconds whole_seconds(std::chrono::milliseconds wait) {
  return std::chrono::ceil<std::chrono::seconds>(wait);
}

}  // namespace

OfflineRecovery::OfflineRecovery(std::string offline_page, RetryBackoff backoff,
                                 std::chrono::milliseconds min_interval)
    : offline_page_(without_fragment(offline_page)),
      local_origin_(origin_prefix(offline_page_)),
      backoff_(backoff),
      min_interval_(min_interval) {}

bool OfflineRecovery::is_offline_page(std::string_view url) const {
  return without_fragment(url) == offline_page_;
}

bool OfflineRecovery::is_local(std::string_view url) const { return url.starts_with(local_origin_); }

RecoverySteps OfflineRecovery::on_load_failed(const LoadFailure& failure, Clock::time_point) {
  if (!is_unreachable(failure.kind) || !is_web_address(failure.url)) return {};
  target_ = failure.url;
  const auto wait = backoff_.next();
  const std::string fragment = offline_fragment({failure.url, failure.message, whole_seconds(wait)});
  RecoverySteps steps;
  steps.handled = true;
  steps.arm_retry = wait;
  if (committed_ && is_offline_page(*committed_)) {
    steps.replace = fragment;  // same document: the page re-reads its fragment
  } else if (committed_ && is_local(*committed_)) {
    steps.replace = offline_page_ + fragment;
  } else {
    steps.load = offline_page_ + fragment;
  }
  return steps;
}

RecoverySteps OfflineRecovery::on_committed(std::string_view url) {
  committed_ = std::string(url);
  if (is_offline_page(url) || !target_) return {};
  // Something other than the offline page is on screen: the site answered, or the user went
  // elsewhere. Either way there is nothing left to retry.
  target_.reset();
  last_attempt_.reset();
  backoff_.reset();
  RecoverySteps steps;
  steps.cancel_retry = true;
  return steps;
}

RecoverySteps OfflineRecovery::on_retry_due(Clock::time_point now) {
  if (!target_ || !committed_ || !is_offline_page(*committed_)) return {};
  return attempt(now);
}

RecoverySteps OfflineRecovery::on_network_available(Clock::time_point now) {
  if (!target_ || !committed_ || !is_offline_page(*committed_)) return {};
  // Monitors report every change of route; attempts never come closer than the minimum interval.
  if (last_attempt_ && now - *last_attempt_ < min_interval_) {
    RecoverySteps steps;
    steps.arm_retry = std::chrono::ceil<std::chrono::milliseconds>(min_interval_ - (now - *last_attempt_));
    return steps;
  }
  // The armed timer stays as it is: should this attempt fail, the failure re-arms it anyway.
  return attempt(now);
}

RecoverySteps OfflineRecovery::attempt(Clock::time_point now) {
  last_attempt_ = now;
  RecoverySteps steps;
  steps.replace = *target_;
  return steps;
}

}  // namespace orvik::platform
