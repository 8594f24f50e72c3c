/*
 * Runs tasks on a boost::asio thread pool and counts the tasks not yet finished, so that wait_idle
 * can block until that count reaches zero.
 */
#include "support/task_runtime.hpp"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

namespace orvik {

struct TaskRuntime::Pool {
  explicit Pool(std::size_t threads) : pool(threads) {}
  boost::asio::thread_pool pool;
  std::mutex mutex;
  std::condition_variable idle;
  std::size_t pending = 0;
};

TaskRuntime::TaskRuntime(std::size_t threads) : pool_(std::make_unique<Pool>(threads)) {}

TaskRuntime::~TaskRuntime() {
  // join lets the queued work finish first, which keeps the raw Pool pointer held by each posted
  // lambda valid.
  pool_->pool.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
  {
    // The count goes up before posting, so wait_idle never sees zero while a task is queued. A
    // task spawned inside another is counted before its parent finishes.
    std::lock_guard lock(pool_->mutex);
    ++pool_->pending;
  }
  boost::asio::post(pool_->pool, [pool = pool_.get(), task = std::move(task)] {
    // A task that throws is one failed task: reported, and the pool goes on with the rest.
    try {
      task();
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "a task failed: %s\n", failure.what());
    } catch (...) {
      std::fprintf(stderr, "a task failed with an unknown exception\n");
    }
    std::lock_guard lock(pool->mutex);
    if (--pool->pending == 0) pool->idle.notify_all();
  });
}

void TaskRuntime::wait_idle() {
  std::unique_lock lock(pool_->mutex);
  pool_->idle.wait(lock, [this] { return pool_->pending == 0; });
}

}  // namespace orvik
