#pragma once
// Runs a client executable for an engine test: its standard output and error are collected so
// that a test can wait for a line (page console messages are written there in test runs).

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvik::engine_test {

class ClientProcess {
 public:
  // `command` is the executable and its arguments; `environment` is added to this process's own.
  ClientProcess(std::vector<std::string> command, const std::map<std::string, std::string>& environment);
  ~ClientProcess();  // kills the client if it still runs
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  // Waits until the collected output (standard output or error: the engine writes page console
  // messages to the latter) holds `text`.
  bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const;
  std::string output() const;
  std::string error_output() const;

  // The exit status once the client has ended, or nothing on timeout.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }

 private:
  void collect(int fd, std::string* into);

  pid_t pid_ = -1;
  std::optional<int> status_;
  std::thread out_reader_;
  std::thread err_reader_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string out_;
  std::string err_;
};

}  // namespace orvik::engine_test
