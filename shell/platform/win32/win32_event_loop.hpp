#pragma once
// The UI thread's message loop and the one queue through which any thread hands it work.
//
// Work is queued under a lock and announced by one message posted to a message-only window; the
// loop runs the whole batch in posting order when that message arrives. Posting never runs a task
// at once, not even on the UI thread: it waits its turn behind everything posted before it.

#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/win32/win32_compat.hpp"
#include "support/result.hpp"

namespace orvik::platform::win32 {

class EventLoop {
 public:
  EventLoop() = default;
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Makes the message-only window on the calling thread, which becomes the UI thread.
  Status create();
  // Runs messages until quit(); returns its code. Tasks left then, and later ones, are dropped
  // unrun (so a waiting reader hears at once that its read will not run).
  int run();
  // UI thread: ends run() with `code` once the current message is handled.
  void quit(int code);
  // Any thread.
  void post(std::function<void()> task);

  // Keyboard shortcuts of a window's menu bar, translated before the window sees its keys;
  // nullptr removes them. UI thread.
  void set_accelerators(HWND window, HACCEL table);

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void drain();
  bool translate(MSG& message);

  HWND window_ = nullptr;
  int exit_code_ = 0;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool drain_posted_ = false;
  bool ended_ = false;
  std::map<HWND, HACCEL> accelerators_;
};

}  // namespace orvik::platform::win32
