// Posting to the UI thread on the real toolkit: tasks run in one order across all posting threads,
// and a task posted on the UI thread (also by a running task) waits its turn instead of running
// at once under its poster's locks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/gtk_backend.hpp"

namespace orvik {
namespace {

TEST(UiPosting, TasksPostedOnTheUiThreadWaitTheirTurnAndNeverRunInPlace) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  auto platform = platform::make_gtk_backend();
  ASSERT_TRUE(platform->create_event_loop());

  std::vector<std::string> order;
  std::mutex poster_lock;  // held while posting, as the registry holds its lock
  const int status = platform->run([&] {
    order.push_back("ready");
    {
      std::lock_guard lock(poster_lock);
      platform->post_to_ui([&] {
        // Would deadlock (or reorder) if posting ran the task in place.
        std::lock_guard again(poster_lock);
        order.push_back("a");
        platform->post_to_ui([&] { order.push_back("a-posted-c"); });
      });
      order.push_back("after-posting-a");
    }
    platform->post_to_ui([&] { order.push_back("b"); });
    // From another thread, after b: runs after b and before nothing posted later by the UI thread.
    std::thread([&] { platform->post_to_ui([&] { order.push_back("from-thread"); }); }).join();
    platform->post_to_ui([&] {
      order.push_back("last");
      platform->post_to_ui([&] { platform->exit(3); });
    });
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(order, (std::vector<std::string>{"ready", "after-posting-a", "a", "b", "from-thread", "last", "a-posted-c"}));
}

}  // namespace
}  // namespace orvik
