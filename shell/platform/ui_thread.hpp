#pragma once
// The UI thread: the one thread that owns every window, web view, menu and tray, and runs the
// backend's event loop.

#include <source_location>
#include <thread>

namespace orvik::platform {

class UiThread {
 public:
  // Makes the calling thread the UI thread; backends call it when their loop is created or runs.
  void bind() { id_ = std::this_thread::get_id(); }
  bool is_current() const { return id_ == std::this_thread::get_id(); }

 private:
  std::thread::id id_{};
};

// The one check that UI-only code runs on the UI thread: every face of a native object calls it.
// A call from another thread is a programming error, reported with its place and ended at once.
// Built in unless ORVIK_THREAD_CHECKS is turned off in a release build.
void check_ui_thread(const UiThread& thread, std::source_location where = std::source_location::current());

}  // namespace orvik::platform
