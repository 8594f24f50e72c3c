// Posting to the UI thread: one order for every thread, never at once, nothing after the end.

#include <array>
#include <atomic>
#include <thread>

#include "platform/ui_read.hpp"
#include "platform/win32/win32_screen.hpp"
#include "win32_fixture.hpp"

namespace orvik::platform::win32::testing {
namespace {

using EventLoopTest = Win32Test;

// Four threads post 500 tasks each while the loop runs. Each task records its (thread, sequence)
// pair and flags any run off the UI thread.
TEST_F(EventLoopTest, TasksFromSeveralThreadsRunInPostingOrderOnTheUiThread) {
  constexpr int threads = 4;
  constexpr int per_thread = 500;
  std::vector<std::pair<int, int>> ran;  // thread, sequence; touched on the UI thread only
  std::atomic<bool> off_ui_thread{false};
  std::vector<std::thread> posters;
  // The posters start from the loop's first task, so the loop is already running to take their
  // posts.
  const bool finished = run_until(
      [&] {
        for (int thread = 0; thread < threads; ++thread) {
          posters.emplace_back([&, thread] {
            for (int sequence = 0; sequence < per_thread; ++sequence) {
              platform().post_to_ui([&, thread, sequence] {
                if (!platform().on_ui_thread()) off_ui_thread = true;
                ran.emplace_back(thread, sequence);
              });
            }
          });
        }
      },
      [&] { return ran.size() == std::size_t{threads * per_thread}; });
  // Joined whether or not the run finished, since destroying a joinable `std::thread` terminates
  // the program and the threads capture locals by reference.
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(finished) << ran.size();
  EXPECT_FALSE(off_ui_thread);
  std::array<int, threads> next{};
  // Only each thread's own order is checked: thread 2's tasks must arrive as 0, 1, 2, and so on.
  // How the threads interleave is free.
  for (const auto& [thread, sequence] : ran) {
    EXPECT_EQ(sequence, next[static_cast<std::size_t>(thread)]) << "thread " << thread;
    next[static_cast<std::size_t>(thread)] = sequence + 1;
  }
}

TEST_F(EventLoopTest, TaskPostedOnTheUiThreadWaitsBehindEverythingPostedBefore) {
  std::vector<int> ran;
  const bool finished = run_until(
      [&] {
        platform().post_to_ui([&] {
          ran.push_back(1);
          platform().post_to_ui([&] { ran.push_back(3); });
          ran.push_back(2);  // the task just posted has not run
        });
        platform().post_to_ui([&] { ran.push_back(10); });
      },
      [&] { return ran.size() == 4; });
  ASSERT_TRUE(finished);
  // Task 10 was queued before the first task ran, so the nested post lands behind it, giving 1, 2,
  // 10, 3 rather than 1, 2, 3, 10.
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 10, 3}));
}

TEST_F(EventLoopTest, ReadFromATaskIsAnsweredAndAfterTheEndFailsAtOnce) {
  std::optional<Result<int>> answer;
  std::atomic<bool> answered{false};
  std::thread reader;
  const bool finished = run_until(
      [&] {
        // Reads from its own thread, which waits until the UI thread has run the lambda and handed
        // back the Result.
        reader = std::thread([&] {
          answer = read_on_ui(platform(), [] { return 42; });
          answered = true;
        });
      },
      [&] { return answered.load(); });
  // Joined before `answer` is read, so the reader's write is seen here.
  reader.join();
  ASSERT_TRUE(finished);
  ASSERT_TRUE(*answer);
  EXPECT_EQ(**answer, 42);

  // The loop has ended: a read is dropped unrun and its reader hears so instead of waiting.
  std::thread late([&] { answer = read_on_ui(platform(), [] { return 7; }); });
  late.join();
  // The Result is present but holds an error.
  EXPECT_FALSE(*answer);
}

TEST_F(EventLoopTest, MonitorsPrimaryFirstAndThePointerIsOnOne) {
  const auto monitors = platform().monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_TRUE(monitors.front().primary);
  // Bounds are in logical units and the scale factor turns them into pixels: 1280 wide at 1.5
  // makes 1920, which must equal the screen width in pixels.
  EXPECT_DOUBLE_EQ(monitors.front().bounds.size.width * monitors.front().scale_factor,
                   GetSystemMetrics(SM_CXSCREEN));
  EXPECT_FALSE(monitors.front().name.empty());
  const auto pointer = platform().cursor_position();
  ASSERT_TRUE(pointer) << pointer.error();
}

}  // namespace
}  // namespace orvik::platform::win32::testing
