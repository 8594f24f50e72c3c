#pragma once
// The asynchronous task runtime: a small pool of worker threads that builds app-scheme responses
// and runs commands, so that the UI thread never waits for them.

#include <cstddef>
#include <functional>
#include <memory>

namespace orvik {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t threads = 2);
  ~TaskRuntime();  // joins after the queued tasks have run
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);
  // Waits until every task spawned so far (and those they spawn) has run; for tests and shutdown.
  void wait_idle();

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace orvik
