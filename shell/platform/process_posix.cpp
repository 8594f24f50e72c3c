// POSIX implementation of the process services (Linux and other Unix systems).
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/process.hpp"

namespace orvik::platform {

Result<std::filesystem::path> executable_dir() {
  std::error_code error;
  // Reads the procfs link to the running executable; where it cannot be read, the error's message
  // is returned.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return Failure{error.message()};
  return path.parent_path();
}

Result<std::string> current_dir() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  if (error) return Failure{error.message() + " (os error " + std::to_string(error.value()) + ")"};
  return path.string();
}

Status set_environment_variable(const std::string& name, const std::string& value) {
  // The overwrite flag 1 replaces an existing value; failure text comes from errno.
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) return Failure{std::strerror(errno)};
  return {};
}

namespace {
struct ThreadStart {
  std::string name;
  std::function<void()> work;
};

void* thread_main(void* argument) {
  auto* start = static_cast<ThreadStart*>(argument);
  // Linux allows 15 characters and a terminator; a longer name is cut, not refused.
  const std::string name = start->name.substr(0, 15);
  pthread_setname_np(pthread_self(), name.c_str());
  start->work();
  return nullptr;
}
}  // namespace

Status run_on_dedicated_thread(const std::string& name, std::size_t stack_size,
                               std::function<void()> work) {
  // `start` lives in this frame, and the join below keeps it alive for the whole of thread_main.
  ThreadStart start{name, std::move(work)};
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) return Failure{std::strerror(error)};
  // If setting the stack size fails, pthread_create is skipped, but the attributes are still
  // destroyed.
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  // pthread functions return their error number instead of setting errno.
  if (error != 0) return Failure{std::system_category().message(error) + " (os error " + std::to_string(error) + ")"};
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace orvik::platform
