// The offline rules: which failures show the offline page, how it replaces documents, when the
// site is tried again and when the trying stops.

#include <gtest/gtest.h>

#include <vector>

#include "platform/offline/offline_recovery.hpp"

namespace orvik::platform {
namespace {

using namespace std::chrono_literals;

constexpr const char* offline_page = "orvik://localhost/offline.html";
constexpr const char* live = "https://korvantarivo.co.tz/?src=desktop";

LoadFailure unreachable(const char* url = live) {
  return {url, LoadFailureKind::name_resolution, "Error resolving \xE2\x80\x9Ckorvantarivo.co.tz\xE2\x80\x9D"};
}

TEST(LoadFailure, OnlyFailuresToReachTheSiteCount) {
  const struct {
    LoadFailureKind kind;
    bool unreachable;
  } cases[] = {
      {LoadFailureKind::name_resolution, true},   {LoadFailureKind::connection_refused, true},
      {LoadFailureKind::connection_reset, true},  {LoadFailureKind::timed_out, true},
      {LoadFailureKind::network_unreachable, true}, {LoadFailureKind::tls, true},
      {LoadFailureKind::transport, true},         {LoadFailureKind::cancelled, false},
      {LoadFailureKind::policy, false},           {LoadFailureKind::other, false},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(static_cast<int>(test_case.kind));
    EXPECT_EQ(is_unreachable(test_case.kind), test_case.unreachable);
  }
  EXPECT_TRUE(is_web_address("https://korvantarivo.co.tz/"));
  EXPECT_TRUE(is_web_address("HTTP://127.0.0.1:8000/x"));
  for (const char* other : {"orvik://localhost/offline.html", "file:///etc/passwd", "about:blank", "https:x", ""}) {
    EXPECT_FALSE(is_web_address(other)) << other;
  }
}

TEST(RetryBackoff, DoublesUpToTheCapAndStartsOverAfterAReset) {
  RetryBackoff backoff;
  std::vector<std::chrono::milliseconds> waits;
  for (int i = 0; i < 8; ++i) waits.push_back(backoff.next());
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
  backoff.reset();
  EXPECT_EQ(backoff.next(), 2s);
  // A zero first wait would be a tight loop; it is raised to the smallest wait there is.
  RetryBackoff zero(0ms, 0ms);
  EXPECT_GT(zero.next(), 0ms);
  EXPECT_GT(zero.next(), 0ms);
}

TEST(OfflineRecovery, FailuresThatAreNotAboutReachingAWebSiteAreLeftToTheEngine) {
  OfflineRecovery recovery(offline_page);
  const auto now = OfflineRecovery::Clock::now();
  const LoadFailure left_alone[] = {
      {live, LoadFailureKind::cancelled, "Load request cancelled"},
      {live, LoadFailureKind::policy, "Frame load was interrupted"},
      {live, LoadFailureKind::other, "Plug-in handled load"},
      {"orvik://localhost/offline.html", LoadFailureKind::transport, "x"},  // never a loop on itself
      {"file:///missing", LoadFailureKind::transport, "x"},
  };
  for (const auto& failure : left_alone) {
    SCOPED_TRACE(failure.url + " " + failure.message);
    const auto steps = recovery.on_load_failed(failure, now);
    EXPECT_FALSE(steps.handled);
    EXPECT_FALSE(steps.load || steps.replace || steps.arm_retry);
  }
  EXPECT_FALSE(recovery.offline());
}

TEST(OfflineRecovery, FirstFailureLoadsTheOfflinePageAndRetriesReplaceItWithGrowingWaits) {
  OfflineRecovery recovery(offline_page);
  auto now = OfflineRecovery::Clock::now();

  // Nothing on screen yet: the offline page becomes the first history entry.
  auto steps = recovery.on_load_failed(unreachable(), now);
  EXPECT_TRUE(steps.handled);
  ASSERT_TRUE(steps.load);
  EXPECT_TRUE(steps.load->starts_with(std::string(offline_page) + "#url=https%3A%2F%2Fkorvantarivo.co.tz"));
  EXPECT_NE(steps.load->find("&retry=2"), std::string::npos);
  EXPECT_FALSE(steps.replace);
  EXPECT_EQ(steps.arm_retry, 2s);
  recovery.on_committed(*steps.load);

  // The timer replaces the offline page with the site.
  now += 2s;
  steps = recovery.on_retry_due(now);
  EXPECT_EQ(steps.replace, live);
  EXPECT_FALSE(steps.load);

  // Still unreachable: the page on screen only gets a new fragment; the next wait is longer.
  steps = recovery.on_load_failed(unreachable(), now);
  EXPECT_TRUE(steps.handled);
  EXPECT_FALSE(steps.load);
  ASSERT_TRUE(steps.replace);
  EXPECT_TRUE(steps.replace->starts_with("#url="));
  EXPECT_NE(steps.replace->find("&retry=4"), std::string::npos);
  EXPECT_EQ(steps.arm_retry, 4s);
  now += 4s;
  EXPECT_EQ(recovery.on_retry_due(now).replace, live);
  EXPECT_EQ(recovery.on_load_failed(unreachable(), now).arm_retry, 8s);

  // The site loads: the timer goes, and a later outage starts the schedule over.
  steps = recovery.on_committed(live);
  EXPECT_TRUE(steps.cancel_retry);
  EXPECT_FALSE(recovery.offline());
  EXPECT_FALSE(recovery.on_retry_due(now + 60s).replace);
  steps = recovery.on_load_failed(unreachable("https://korvantarivo.co.tz/orders"), now);
  EXPECT_EQ(steps.arm_retry, 2s);
  // The site's page stays in history behind the offline page: a new entry, not a replacement.
  ASSERT_TRUE(steps.load);
  EXPECT_FALSE(steps.replace);
  recovery.on_committed(*steps.load);
  EXPECT_EQ(recovery.on_retry_due(now + 2s).replace, "https://korvantarivo.co.tz/orders");
}

TEST(OfflineRecovery, TheLoadingPageIsReplacedNotKeptBehindTheOfflinePage) {
  OfflineRecovery recovery(offline_page);
  recovery.on_committed("orvik://localhost/index.html");
  const auto steps = recovery.on_load_failed(unreachable(), OfflineRecovery::Clock::now());
  EXPECT_FALSE(steps.load);
  ASSERT_TRUE(steps.replace);
  EXPECT_TRUE(steps.replace->starts_with(std::string(offline_page) + "#url="));
}

TEST(OfflineRecovery, NetworkBackRetriesAtOnceButNeverInATightLoop) {
  OfflineRecovery recovery(offline_page);
  auto now = OfflineRecovery::Clock::now();
  // Before anything failed there is nothing to retry.
  EXPECT_FALSE(recovery.on_network_available(now).replace);

  recovery.on_committed(*recovery.on_load_failed(unreachable(), now).load);
  now += 5s;
  EXPECT_EQ(recovery.on_network_available(now).replace, live);
  recovery.on_load_failed(unreachable(), now + 10ms);

  // The monitor reports again right away: the attempt waits out the minimum interval.
  auto steps = recovery.on_network_available(now + 300ms);
  EXPECT_FALSE(steps.replace);
  EXPECT_EQ(steps.arm_retry, 700ms);
  EXPECT_EQ(recovery.on_retry_due(now + 1s).replace, live);
}

TEST(OfflineRecovery, NoRetryOnceSomethingElseIsOnScreen) {
  OfflineRecovery recovery(offline_page);
  const auto now = OfflineRecovery::Clock::now();
  recovery.on_committed(*recovery.on_load_failed(unreachable(), now).load);
  // The user went elsewhere (a local page, another site): the offline state ends with it.
  EXPECT_TRUE(recovery.on_committed("orvik://localhost/index.html").cancel_retry);
  EXPECT_FALSE(recovery.on_retry_due(now + 2s).replace);
  EXPECT_FALSE(recovery.on_network_available(now + 2s).replace);
}

}  // namespace
}  // namespace orvik::platform
