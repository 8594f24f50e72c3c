#pragma once
// The Win32 tier: the backend's real windows, menus and message loop under Wine. Each test makes
// its own backend on the test's thread, which becomes the UI thread.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/platform.hpp"
#include "platform/win32/win32_backend.hpp"
#include "platform/win32/win32_compat.hpp"

namespace orvik::platform::win32::testing {

// Everything a window reports, in order, and the answer it gives to close requests.
class RecordingWindowDelegate : public WindowDelegate {
 public:
  CloseAnswer close_requested(web::WindowId) override {
    ++close_requests;
    return answer;
  }
  void window_event(web::WindowId, const WindowEvent& event) override { events.push_back(event); }

  template <class Event>
  std::vector<Event> all() const {
    std::vector<Event> found;
    for (const auto& event : events) {
      if (const auto* match = std::get_if<Event>(&event)) found.push_back(*match);
    }
    return found;
  }

  CloseAnswer answer = CloseAnswer::close;
  int close_requests = 0;
  std::vector<WindowEvent> events;
};

class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = make_win32_backend({.program_identifier = "tz.co.korvantarivo.desktop"});
    auto started = platform_->create_event_loop();
    ASSERT_TRUE(started) << started.error();
  }

  Platform& platform() { return *platform_; }

  // A window of the given attributes, hidden unless asked otherwise so that tests do not fight
  // over the focus.
  Window& make_window(WindowSpec spec, WindowDelegate& delegate) {
    auto made = platform_->create_window(spec, delegate);
    EXPECT_TRUE(made) << (made ? std::string() : made.error());
    return **made;
  }

  static HWND native(const Window& window);

  // Handles the messages that are waiting (what the event loop would do between two waits).
  static void pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // Runs the backend's own event loop until `done` holds (checked every few milliseconds) or
  // `timeout` passes; true when `done` held. `start` runs first, as the loop's first task.
  bool run_until(std::function<void()> start, std::function<bool()> done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::unique_ptr<Platform> platform_;
};

}  // namespace orvik::platform::win32::testing
