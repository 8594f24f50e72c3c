#include "test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvik::engine_test {

TestServer::TestServer(unsigned short port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // SO_REUSEADDR lets a new run bind the port while sockets from an earlier run still linger in
  // TIME_WAIT.
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0) {
    // errno is saved first because close may overwrite it.
    const int error = errno;
    ::close(listener_);
    std::string message = "test server cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(error);
    if (error == EADDRINUSE) {
      message += ". The test clients of this build open that port, which was free when the build was configured; "
                 "another program holds it now. Stop it, or run cmake on the build folder again to choose a free "
                 "port (and rebuild).";
    }
    throw std::runtime_error(message);
  }
  thread_ = std::thread([this] { accept_loop(); });
}

TestServer::~TestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  // Held connections end once they see the server stopping.
  std::unique_lock lock(mutex_);
  // Held connections wake on the notify above, see stopping_, decrement holding_ and notify, so
  // this wait ends once the last one has let go.
  changed_.wait(lock, [&] { return holding_ == 0; });
  ::close(listener_);
}

void TestServer::serve(const std::string& target, Page page) {
  std::lock_guard lock(mutex_);
  pages_[target] = std::move(page);
}

void TestServer::release(const std::string& target) {
  {
    std::lock_guard lock(mutex_);
    released_.insert(target);
  }
  changed_.notify_all();
}

std::vector<std::string> TestServer::request_lines() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool TestServer::wait_for_request(const std::string& request_line, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate is rechecked on each notification from answer; the match is on the whole line,
  // and false is returned if it never appears within the timeout.
  return changed_.wait_for(lock, timeout, [&] {
    return std::ranges::find(requests_, request_line) != requests_.end();
  });
}

void TestServer::accept_loop() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    pollfd waiting{listener_, POLLIN, 0};
    // The 50 ms poll timeout bounds how long a stop request can go unnoticed.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    // One thread per connection, so a delayed page does not hold up the others.
    std::thread([this, connection] { answer(connection); }).detach();
  }
}

void TestServer::answer(int connection) {
  std::string request;
  char buffer[4096];
  // Only the headers are read; on end of stream or error the loop stops with whatever arrived.
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::string line = request.substr(0, request.find("\r\n"));
  const auto first_space = line.find(' ');
  const auto second_space = line.find(' ', first_space + 1);
  // "GET /x HTTP/1.1" gives spaces at 3 and 6, so substr(4, 2) is "/x"; a line without spaces
  // gives an empty target.
  const std::string target = first_space == std::string::npos ? "" : line.substr(first_space + 1, second_space - first_space - 1);
  Page page{404, "text/plain", "not found", std::chrono::milliseconds(0)};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(line);
    if (auto it = pages_.find(target); it != pages_.end()) {
      // The page is copied under the lock, so a later serve cannot change an answer already under
      // way.
      page = it->second;
    }
  }
  changed_.notify_all();
  if (page.delay.count() > 0) std::this_thread::sleep_for(page.delay);
  if (page.held) {
    bool stopped = false;
    {
      std::unique_lock lock(mutex_);
      ++holding_;
      // Only a release of this exact target or a stopping server lets the answer go.
      changed_.wait(lock, [&] { return stopping_ || released_.contains(target); });
      --holding_;
      stopped = stopping_;
      // Told under the lock: once it is let go, a stopping server may go at any moment.
      changed_.notify_all();
    }
    if (stopped) {
      ::close(connection);
      return;
    }
  }
  // Any status other than 200, 302 and 503 is sent with the 404 status line.
  const char* status_line = page.status == 200   ? "200 OK"
                            : page.status == 302 ? "302 Found"
                            : page.status == 503 ? "503 Service Unavailable"
                                                 : "404 Not Found";
  std::string response = std::string("HTTP/1.1 ") + status_line +
                         "\r\nContent-Type: " + page.content_type +
                         "\r\nContent-Length: " + std::to_string(page.content_length.value_or(page.body.size())) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n" + page.extra_headers + "\r\n" +
                         page.body;
  ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
  if (page.hold_open) {
    std::unique_lock lock(mutex_);
    if (!stopping_) {
      ++holding_;
      // Unlike a held answer, an answer kept open ends only when the server stops.
      changed_.wait(lock, [&] { return stopping_; });
      --holding_;
      changed_.notify_all();
    }
  }
  ::close(connection);
}

}  // namespace orvik::engine_test
