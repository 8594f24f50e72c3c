#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for engine tests: serves fixed pages and records every
// request line it receives.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvik::engine_test {

// The engine tests' port on 127.0.0.1, free when the build was configured and compiled into the
// test clients' addresses (ORVIK_ENGINE_TEST_PORT in the engine tests stands for it).
unsigned short engine_test_port();

class TestServer {
 public:
  struct Page {
    int status = 200;  // 200, 302 (with a Location line in extra_headers), 404 or 503
    std::string content_type = "text/html; charset=utf-8";
    std::string body;
    std::chrono::milliseconds delay{0};  // hold the answer back, e.g. to keep a previous page on screen
    // Hold the answer back until `release` names its target (or the server stops, which answers
    // nothing): keeps a previous page on screen for as long as a test looks at it.
    bool held = false;
    std::string extra_headers;  // whole header lines, each ending in "\r\n"
    // The length announced; when it exceeds the body, the answer is cut short after the body.
    std::optional<std::size_t> content_length;
    // Keep the connection open after the body until the server stops (a transfer that hangs).
    bool hold_open = false;
  };

  // Throws when the port cannot be listened on, naming the port and what to do about it.
  explicit TestServer(unsigned short port);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Serves `page` for a request target (path and query) exactly equal to `target`.
  void serve(const std::string& target, Page page);

  // Lets the held answers for `target` go, and every later one.
  void release(const std::string& target);

  // Request lines seen so far, e.g. "GET /?src=desktop HTTP/1.1".
  std::vector<std::string> request_lines() const;
  bool wait_for_request(const std::string& request_line, std::chrono::milliseconds timeout) const;

 private:
  void accept_loop();
  void answer(int connection);

  int listener_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Page> pages_;
  std::vector<std::string> requests_;
  std::set<std::string> released_;
  bool stopping_ = false;
  std::size_t holding_ = 0;  // connections kept open by hold_open or held back
};

}  // namespace orvik::engine_test
