/*
 * Runs the fixture's `run_until` checks: a file-level `Watch` points at the test's platform, and a
 * 5 ms thread timer calls `check_watch` from within the backend's own loop, which exits the loop
 * once `done()` holds or the deadline has passed. `current_watch` is set only for the span of one
 * `run_until`, so only one run is watched at a time.
 */
#include "win32_fixture.hpp"

#include "platform/win32/win32_window.hpp"

namespace orvik::platform::win32::testing {
namespace {

// The check of the running loop: one at a time, on the UI thread.
struct Watch {
  Platform* platform = nullptr;
  std::function<bool()> done;
  std::chrono::steady_clock::time_point deadline;
  bool held = false;
};
Watch* current_watch = nullptr;

void CALLBACK check_watch(HWND, UINT, UINT_PTR, DWORD) {
  Watch* watch = current_watch;
  if (!watch || !watch->platform) return;
  if (watch->done()) {
    watch->held = true;
  } else if (std::chrono::steady_clock::now() < watch->deadline) {
    return;
  }
  watch->platform->exit(0);
  // Cleared so that any tick still arriving before `KillTimer` returns at once instead of asking
  // the loop to exit again.
  watch->platform = nullptr;
}

}  // namespace

HWND Win32Test::native(const Window& window) {
  return static_cast<const Win32WindowObject&>(window).native();
}

bool Win32Test::run_until(std::function<void()> start, std::function<bool()> done,
                          std::chrono::milliseconds timeout) {
  Watch watch{platform_.get(), std::move(done), std::chrono::steady_clock::now() + timeout};
  current_watch = &watch;
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, check_watch);
  platform_->run(std::move(start));
  KillTimer(nullptr, timer);
  current_watch = nullptr;
  return watch.held;
}

}  // namespace orvik::platform::win32::testing
