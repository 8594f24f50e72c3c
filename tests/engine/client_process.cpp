/*
 * Starts the client with posix_spawn, its standard output on a pseudo-terminal and its standard
 * error on a pipe, with `environment` merged over this process's own. Two reader threads append
 * each stream to its own string under one mutex and wake a condition variable, which
 * wait_for_output waits on while checking both strings. wait_exit polls waitpid and keeps the
 * first status it gets. The destructor kills and reaps the client only when no status was kept,
 * then joins the readers, which end when their reads stop returning data.
 */
#include "client_process.hpp"

#include <signal.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace orvik::engine_test {

ClientProcess::ClientProcess(std::vector<std::string> command,
                             const std::map<std::string, std::string>& environment) {
  // Standard output is a terminal, so that every process of the client (the web engine's
  // processes too) writes it line by line instead of holding it in a buffer until exit.
  int out_pipe[2];
  int err_pipe[2];
  // openpty leaves the reading (master) end at index 0 and the writing end at index 1, the same
  // layout pipe uses.
  if (::openpty(&out_pipe[0], &out_pipe[1], nullptr, nullptr, nullptr) != 0 || ::pipe(err_pipe) != 0) {
    throw std::runtime_error("cannot make the client's output channels");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addclose(&actions, err_pipe[0]);

  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  // A name given in `environment` replaces the inherited value; the map keeps each name once.
  for (const auto& [name, value] : environment) merged[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : merged) texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers stay valid because `texts` is not resized after this.
  for (auto& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (auto& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // `command` must not be empty; posix_spawn takes command.front() as a path and does not search
  // PATH. The parent then closes its write ends so the readers can reach end of file.
  const int error = posix_spawn(&pid_, command.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (error != 0) throw std::runtime_error("cannot start " + command.front());
  out_reader_ = std::thread([this, fd = out_pipe[0]] { collect(fd, &out_); });
  err_reader_ = std::thread([this, fd = err_pipe[0]] { collect(fd, &err_); });
}

ClientProcess::~ClientProcess() {
  if (!status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  out_reader_.join();
  err_reader_.join();
}

void ClientProcess::collect(int fd, std::string* into) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // Zero is end of file; a pty master also returns an error once every writing end is closed.
    if (got <= 0) break;
    {
      std::lock_guard lock(mutex_);
      into->append(buffer, static_cast<std::size_t>(got));
    }
    changed_.notify_all();
  }
  ::close(fd);
}

bool ClientProcess::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Returns false only when the timeout passes with the text in neither stream.
  return changed_.wait_for(lock, timeout, [&] {
    return out_.find(text) != std::string::npos || err_.find(text) != std::string::npos;
  });
}

std::string ClientProcess::output() const {
  std::lock_guard lock(mutex_);
  return out_;
}

std::string ClientProcess::error_output() const {
  std::lock_guard lock(mutex_);
  return err_;
}

std::optional<int> ClientProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int raw = 0;
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // A client killed by signal 9 gets status 128 + 9 = 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace orvik::engine_test
