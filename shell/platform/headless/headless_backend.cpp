/*
 * Implements the in-memory platform backend, which tests drive from the thread that created it.
 * Work for the UI thread goes through a mutex-guarded deque paired with a condition variable.
 * do_post_to_ui appends to it from any thread, and run_one_task, run_until_idle, pump_until and
 * do_run pop and run tasks on the calling thread. Closing a window, raising a window event,
 * dragging files and changing the desktop theme are posted as tasks. Frame and message actions
 * call the web view directly. Window ids and menu pointers are recorded at creation and removed by
 * window_destroyed and by a menu's gone callback.
 */
#include "platform/headless/headless_backend.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/headless/headless_screen.hpp"

namespace orvik::platform {

namespace {

// Answers land in a shared slot that the waiting test reads.
class RecordingResponder final : public SchemeResponder {
 public:
  // Keeps only the first answer and ignores any later respond call, so the slot the test reads
  // cannot change after it has been seen.
  void respond(web::HttpResponse response) override {
    if (!answer) answer = std::move(response);
  }
  std::optional<web::HttpResponse> answer;
};

bool starts_with(std::string_view text, std::string_view prefix) {
  // With position 0, substr clamps to the text's length, so a text shorter than the prefix just
  // compares unequal and nothing throws.
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Settings settings)
    : Platform(*settings.flavour), settings_(std::move(settings)) {
  // Tests drive the headless loop from the thread that made it.
  bind_ui_thread();
}

// Windows and web views go before the queue and the settings they may still use. A task posted
// from another thread may still be on its way in: taking the lock waits for it to be done with
// the queue, and the tasks are dropped unrun (a waiting read then fails instead of hanging).
HeadlessPlatform::~HeadlessPlatform() {
  // The tasks are moved out under the lock but destroyed only when this local goes out of scope,
  // after the lock is released, so whatever they captured is torn down outside the mutex.
  std::deque<std::function<void()>> unrun;
  {
    std::lock_guard lock(queue_mutex_);
    unrun.swap(queue_);
  }
}

std::vector<web::WindowId> HeadlessPlatform::window_ids() const {
  return window_ids_;
}

std::size_t HeadlessPlatform::queued_tasks() const {
  std::lock_guard lock(queue_mutex_);
  return queue_.size();
}

HeadlessWindow* HeadlessPlatform::window(web::WindowId id) const {
  return static_cast<HeadlessWindow*>(Platform::window(id));
}

// Scans every web view of every listed window and returns the first window holding one with a
// matching label, or nullptr if none does.
HeadlessWindow* HeadlessPlatform::window_by_label(std::string_view label) const {
  for (web::WindowId id : window_ids_) {
    auto* found = window(id);
    for (web::WebviewId view : found->webviews()) {
      if (webview(view)->label() == label) return found;
    }
  }
  return nullptr;
}

HeadlessWebview* HeadlessPlatform::webview(web::WebviewId id) const {
  return static_cast<HeadlessWebview*>(Platform::webview(id));
}

bool HeadlessPlatform::run_one_task(std::chrono::milliseconds wait) {
  std::function<void()> task;
  {
    std::unique_lock lock(queue_mutex_);
    // A zero wait never blocks; otherwise the wait lasts until a post arrives or the time runs
    // out, and the predicate guards against spurious wakeups.
    if (queue_.empty() && wait.count() > 0) {
      queue_changed_.wait_for(lock, wait, [this] { return !queue_.empty(); });
    }
    if (queue_.empty()) return false;
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  // Runs outside the lock, so the task may post further tasks without deadlocking on queue_mutex_.
  task();
  return true;
}

void HeadlessPlatform::run_until_idle() {
  // A zero wait stops the first time the queue is found empty, but tasks posted by earlier tasks
  // are run too because they join the same queue.
  while (run_one_task(std::chrono::milliseconds(0))) {
  }
}

bool HeadlessPlatform::pump_until(const std::function<bool()>& done) {
  // One deadline covers the whole pump, however many tasks run in between.
  const auto deadline = std::chrono::steady_clock::now() + settings_.idle_timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Waits at most 50 ms per turn so that done() is rechecked even when nothing is posted; with
    // 120 ms left the wait is 50 ms, and with 30 ms left it is 30 ms.
    run_one_task(std::min(left, std::chrono::milliseconds(50)));
  }
  return true;
}

const SchemeHandler* HeadlessPlatform::handler_for(const HeadlessWebview& view, std::string_view uri) const {
  for (const auto& scheme : view.options.schemes) {
    if (flavour().is_windows()) {
      for (std::string_view transport : {"http://", "https://"}) {
        if (starts_with(uri, std::string(transport) + scheme.name + ".")) return &scheme.handler;
      }
    } else if (starts_with(uri, scheme.name + ":")) {
      return &scheme.handler;
    }
  }
  return nullptr;
}

std::optional<web::HttpResponse> HeadlessPlatform::send_scheme_request(web::WebviewId id, web::HttpRequest request) {
  auto* view = webview(id);
  if (!view) return std::nullopt;
  const auto* handler = handler_for(*view, request.uri);
  if (!handler) return std::nullopt;
  // Shared so the handler can keep the responder past this call; its use_count then shows whether
  // anyone could still answer.
  auto responder = std::make_shared<RecordingResponder>();
  // As the engine does: only a scheme that takes calls gets the body.
  for (const auto& scheme : view->options.schemes) {
    // Matched by address, because handler_for returns a pointer into this same scheme list.
    if (&scheme.handler == handler && !scheme.reads_body) request.body.clear();
  }
  (*handler)(id, std::move(request), responder);
  // Done once answered, or once nobody but this function holds the responder any more (the
  // request was dropped without an answer).
  pump_until([&] { return responder->answer.has_value() || responder.use_count() == 1; });
  return responder->answer;
}

void HeadlessPlatform::post_message(web::WebviewId id, PostedMessage message) {
  // A request for an unknown web view is ignored.
  if (auto* view = webview(id)) view->post_message(std::move(message));
}

web::DocumentId HeadlessPlatform::navigate(web::WebviewId id, web::FrameId frame, std::string url) {
  auto* view = webview(id);
  // An unknown web view yields an empty DocumentId.
  return view ? view->navigate(frame, std::move(url)) : web::DocumentId{};
}

web::DocumentId HeadlessPlatform::add_child_frame(web::WebviewId id, std::string url) {
  auto* view = webview(id);
  return view ? view->add_child_frame(std::move(url)) : web::DocumentId{};
}

void HeadlessPlatform::remove_frame(web::WebviewId id, web::FrameId frame) {
  if (auto* view = webview(id)) view->remove_frame(frame);
}

void HeadlessPlatform::request_close(web::WindowId window_id) {
  post_to_ui([this, window_id] {
    // The window is looked up again when the task runs, because it may have been destroyed since
    // the post.
    if (auto* found = window(window_id)) found->request_close();
  });
}

void HeadlessPlatform::raise_window_event(web::WindowId window_id, WindowEvent event) {
  post_to_ui([this, window_id, event = std::move(event)] {
    if (auto* found = window(window_id)) found->raise(event);
  });
}

void HeadlessPlatform::drag_files(web::WebviewId id, WindowEvent event) {
  post_to_ui([this, id, event = std::move(event)] {
    auto* view = webview(id);
    if (!view) return;
    // With file drops on, the drag goes through the platform's file-drag report; otherwise only
    // the web view's counter moves.
    if (view->options.file_drops) {
      report_file_drag(id, event);
    } else {
      ++view->engine_drags;
    }
  });
}

void HeadlessPlatform::set_desktop_theme(DesktopThemeReading reading) {
  post_to_ui([this, reading = std::move(reading)] {
    // Written inside a UI task so the setting changes on the same thread where follow_themes reads
    // it.
    settings_.desktop_theme = reading;
    follow_themes();
  });
}

void HeadlessPlatform::do_set_app_theme(std::optional<Theme> theme) {
  app_theme_ = theme;
  follow_themes();
}

// A window with a theme of its own keeps it: the rules give it that theme again.
void HeadlessPlatform::follow_themes() {
  // Iterates a copy, so if a window's reaction changes window_ids_ (window_destroyed erases from
  // it), the loop is not invalidated.
  for (web::WindowId id : std::vector(window_ids_)) {
    if (auto* found = window(id)) found->follow_theme();
  }
}

void HeadlessPlatform::window_destroyed(web::WindowId window) {
  // The backend's own list is updated before the base class hears that the window is gone.
  std::erase(window_ids_, window);
  window_gone(window);
}

Status HeadlessPlatform::do_create_event_loop() {
  // Fails only when a test has set a failure text; otherwise returns an empty Status.
  if (settings_.event_loop_failure) return Failure{*settings_.event_loop_failure};
  return {};
}

int HeadlessPlatform::do_run(std::function<void()> on_ready) {
  // Cleared so that a second run does not end at once on the previous exit code.
  exit_code_.reset();
  post_to_ui(std::move(on_ready));
  // on_ready runs as the first task inside this loop, and a do_exit from any task ends the loop
  // after that task returns.
  while (!exit_code_) {
    if (!run_one_task(settings_.idle_timeout)) return -1;  // nothing happened for too long
  }
  return *exit_code_;
}

void HeadlessPlatform::do_exit(int code) {
  exit_code_ = code;
}

void HeadlessPlatform::do_post_to_ui(std::function<void()> task) {
  // Notified under the lock: once the lock is free, the poster no longer touches this platform.
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(task));
  queue_changed_.notify_all();
}

Result<platform::Window*> HeadlessPlatform::do_create_window(const WindowSpec& spec, WindowDelegate& delegate) {
  // The id is listed before the window is adopted, so window_ids_ keeps creation order.
  const auto id = next_handle<web::WindowKind>();
  window_ids_.push_back(id);
  return &adopt(std::make_unique<HeadlessWindow>(*this, id, spec, delegate));
}

HeadlessWebview& HeadlessPlatform::make_webview(web::WindowId window, WebviewOptions options, WebviewDelegate& delegate,
                                                std::string url) {
  auto view = std::make_unique<HeadlessWebview>(ui_thread(), next_handle<web::WebviewKind>(), window, std::move(options),
                                                delegate, std::move(url), [this] { return next_token_++; });
  return static_cast<HeadlessWebview&>(adopt(std::move(view)));
}

Result<WebView*> HeadlessPlatform::do_create_webview(platform::Window& window, WebviewOptions options,
                                                     WebviewDelegate& delegate) {
  // Copied out before options is moved into make_webview.
  std::string url = options.start_url;
  return &make_webview(window.id(), std::move(options), delegate, std::move(url));
}

std::optional<web::WebviewId> HeadlessPlatform::open_window_from_page(web::WebviewId opener, const std::string& opener_url,
                                                                const std::string& target_url) {
  auto* view = webview(opener);
  if (!view) return std::nullopt;
  const auto route = browsing::route_new_window(target_url, opener_url, view->options.popup_site_url);
  if (route == browsing::NewWindowRoute::dropped) return std::nullopt;
  const bool in_client = route == browsing::NewWindowRoute::in_client;
  // In-client opens pass the current count of popup windows to the limiter; external opens pass 0.
  if (!popup_limiter_.admit(browsing::PopupLimiter::Clock::now(), in_client ? popup_windows_ : 0)) return std::nullopt;
  // An external open only records the address and creates no web view.
  if (!in_client) {
    external_opens_.push_back(target_url);
    return std::nullopt;
  }
  auto& delegate = view->delegate();
  WebviewOptions options = page_webview_options(opener, view->options, delegate);
  auto window = create_window(WindowSpec{}, page_windows_);
  if (!window) return std::nullopt;
  auto popup = create_webview((*window)->id(), std::move(options), delegate);
  if (!popup) return std::nullopt;
  auto& opened = static_cast<HeadlessWebview&>(**popup);
  // The web view was created at the options' start URL; its main frame's url is then set to the
  // target without drawing a new document.
  opened.frames.front().url = target_url;
  ++popup_windows_;
  page_windows_.add((*window)->id(), opened.id(), delegate);
  delegate.related_webview_opened(opener, opened.id());
  return opened.id();
}

Result<std::unique_ptr<Menu>> HeadlessPlatform::do_create_menu(MenuSpec spec, MenuDelegate& delegate) {
  auto menu = std::make_unique<HeadlessMenu>(
      ui_thread(), next_handle<MenuKind>(), std::move(spec), delegate,
      [this](web::WindowId id) { return window(id) != nullptr; },
      [this](HeadlessMenu& gone) { std::erase(menus_, &gone); });
  // menus_ holds non-owning pointers; the gone callback erases each one when its owner destroys
  // the menu.
  menus_.push_back(menu.get());
  return std::unique_ptr<Menu>(std::move(menu));
}

Result<std::unique_ptr<Tray>> HeadlessPlatform::do_create_tray(const TraySpec& spec, TrayDelegate& delegate) {
  return std::unique_ptr<Tray>(std::make_unique<HeadlessTray>(ui_thread(), next_handle<TrayKind>(), spec, delegate));
}

std::vector<Monitor> HeadlessPlatform::do_monitors() const {
  // An empty monitor list in the settings falls back to the default single screen.
  return settings_.monitors.empty() ? default_headless_monitors() : settings_.monitors;
}

Result<web::Position> HeadlessPlatform::do_cursor_position() const {
  // Clearing the cursor setting makes the lookup fail, as on a system that cannot report the
  // pointer.
  if (!settings_.cursor) return Failure{"no pointer"};
  return *settings_.cursor;
}

void HeadlessPlatform::do_fill_random(std::span<std::uint8_t> bytes) const {
  // A test-supplied filler replaces the generator entirely and leaves random_state_ untouched.
  if (settings_.random) {
    settings_.random(bytes);
    return;
  }
  // splitmix64: deterministic, so headless runs repeat exactly.
  std::lock_guard lock(random_mutex_);
  // Each 8-byte chunk takes one generator step; a shorter tail copies only the leading bytes of z
  // in memory order, so 10 bytes use two steps and the second step supplies 2 bytes.
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    std::uint64_t z = (random_state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    std::memcpy(bytes.data() + i, &z, std::min<std::size_t>(8, bytes.size() - i));
  }
}

Result<std::filesystem::path> HeadlessPlatform::do_user_data_dir() const {
  return settings_.user_data_dir;
}

std::optional<RgbaImage> HeadlessPlatform::do_default_window_icon() const {
  return settings_.default_window_icon;
}

}  // namespace orvik::platform

namespace orvik::platform {

HeadlessMenu* HeadlessPlatform::menu_bar(web::WindowId window) const {
  for (HeadlessMenu* menu : menus_) {
    // The first menu that lists the window as a bar is returned.
    if (menu->bars().contains(window)) return menu;
  }
  return nullptr;
}

}  // namespace orvik::platform
