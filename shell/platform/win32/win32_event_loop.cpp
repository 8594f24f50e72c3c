/*
 * Runs the UI thread's message loop, plus a queue through which any thread hands it tasks, on a
 * hidden message-only window. create() registers the window class and creates the window with this
 * as its creation parameter; procedure stores that pointer at WM_NCCREATE and uses it to route the
 * drain message to drain(). post() appends a task under mutex_ and posts one drain message per
 * batch. run() pumps messages, letting menu-bar accelerators claim keys first. When it ends it
 * empties the queue and sets ended_, so later posts are dropped.
 */
#include "platform/win32/win32_event_loop.hpp"

namespace orvik::platform::win32 {
namespace {

constexpr wchar_t loop_class[] = L"ORVIK_EVENT_LOOP";
// An application-range message, so it cannot collide with the system's own messages.
constexpr UINT drain_message = WM_APP + 1;

}  // namespace

EventLoop::~EventLoop() {
  if (window_) DestroyWindow(window_);
}

Status EventLoop::create() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = loop_class;
  // A second loop in the same process finds the class already registered and reuses it.
  if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Failure{compat::error_text(GetLastError())};
  }
  window_ = CreateWindowExW(0, loop_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, this);
  if (!window_) return Failure{compat::error_text(GetLastError())};
  return {};
}

int EventLoop::run() {
  MSG message{};
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (translate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The tasks are destroyed when dropped goes out of scope, after the lock is released. Their
  // destructors may call post(), which then sees ended_ and drops the new task.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(queue_);
    ended_ = true;
  }
  return exit_code_;
}

void EventLoop::quit(int code) {
  exit_code_ = code;
  PostQuitMessage(code);
}

void EventLoop::post(std::function<void()> task) {
  bool announce = false;
  {
    std::unique_lock lock(mutex_);
    if (ended_ || !window_) {
      // Dropped unrun, outside the lock: what it holds may post again as it goes.
      lock.unlock();
      task = nullptr;
      return;
    }
    queue_.push_back(std::move(task));
    // Only the first post after a drain sends the message. Three posts before the drain runs make
    // one message and one batch of three.
    announce = !drain_posted_;
    drain_posted_ = true;
  }
  if (announce) PostMessageW(window_, drain_message, 0, 0);
}

void EventLoop::drain() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
    drain_posted_ = false;
  }
  // Tasks posted while the batch runs announce the next drain and run after it.
  for (auto& task : batch) task();
}

void EventLoop::set_accelerators(HWND window, HACCEL table) {
  if (table) {
    accelerators_[window] = table;
  } else {
    accelerators_.erase(window);
  }
}

bool EventLoop::translate(MSG& message) {
  // Keys are matched by their top-level window, so a key pressed in a child control still reaches
  // the menu bar's table.
  if (accelerators_.empty() || !message.hwnd) return false;
  HWND top = GetAncestor(message.hwnd, GA_ROOT);
  auto found = accelerators_.find(top ? top : message.hwnd);
  if (found == accelerators_.end()) return false;
  return TranslateAcceleratorW(found->first, found->second, &message) != 0;
}

LRESULT CALLBACK EventLoop::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == drain_message) {
    // The pointer is zero until WM_NCCREATE has stored it, so a drain message arriving earlier is
    // ignored.
    if (auto* self = reinterpret_cast<EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->drain();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace orvik::platform::win32
