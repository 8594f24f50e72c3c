#include "support/task_runtime.hpp"

#include <condition_variable>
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
  pool_->pool.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(pool_->mutex);
    ++pool_->pending;
  }
  boost::asio::post(pool_->pool, [pool = pool_.get(), task = std::move(task)] {
    task();
    std::lock_guard lock(pool->mutex);
    if (--pool->pending == 0) pool->idle.notify_all();
  });
}

void TaskRuntime::wait_idle() {
  std::unique_lock lock(pool_->mutex);
  pool_->idle.wait(lock, [this] { return pool_->pending == 0; });
}

}  // namespace orvik
