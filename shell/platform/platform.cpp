/*
 * Keeps the backend's tables of windows and web views, keyed by id, and the plain operations that
 * run before or around the backend's private hooks. Public UI operations check the UI thread and
 * then forward to a `do_` hook. For close and move, the base checks the tables, calls the hook,
 * and then updates both the window lists and the web-view table. Adopted windows get a resize
 * callback that reaches them by id, and window_gone empties the tables before the window's
 * delegate hears `Destroyed`.
 */
#include "platform/platform.hpp"

#include <cstdlib>

namespace orvik::platform {

// Objects go before the backend's own state (their destructors may still reach it); the native
// things they stood for are left to the toolkit, which ends with the process.
Platform::~Platform() = default;

Status Platform::create_event_loop() {
  // The thread is bound before the backend starts, so thread checks made during
  // do_create_event_loop already pass on this thread.
  bind_ui_thread();
  auto status = do_create_event_loop();
  // Set only on success; if the loop could not be created, end_process exits the process directly.
  loop_alive_ = status.has_value();
  return status;
}

int Platform::run(std::function<void()> on_ready) {
  bind_ui_thread();
  const int code = do_run(std::move(on_ready));
  // Cleared once the loop has returned, so a later end_process exits at once instead of posting to
  // a loop that no longer runs.
  loop_alive_ = false;
  return code;
}

void Platform::exit(int code) {
  check_ui_thread(ui_thread_);
  do_exit(code);
}

void Platform::end_process(int code) {
  // exit() checks the UI thread, so a call from another thread is posted rather than made here;
  // the task runs exit on the UI thread.
  if (!loop_alive_) std::exit(code);
  post_to_ui([this, code] { exit(code); });
}

void Platform::set_app_theme(std::optional<Theme> theme) {
  check_ui_thread(ui_thread_);
  do_set_app_theme(theme);
}

void Platform::post_to_ui(std::function<void()> task) {
  do_post_to_ui(std::move(task));
}

Result<Window*> Platform::create_window(const WindowSpec& spec, WindowDelegate& delegate) {
  check_ui_thread(ui_thread_);
  return do_create_window(spec, delegate);
}

Result<WebView*> Platform::create_webview(web::WindowId window, WebviewOptions options, WebviewDelegate& delegate) {
  check_ui_thread(ui_thread_);
  // An unknown window fails before the backend is asked for anything.
  auto host = windows_.find(window);
  if (host == windows_.end()) return Failure{"window not found"};
  auto created = do_create_webview(*host->second, std::move(options), delegate);
  // The new id joins the window's list only when creation succeeded.
  if (created) host->second->add_webview((*created)->id());
  return created;
}

Window* Platform::window(web::WindowId id) const {
  check_ui_thread(ui_thread_);
  auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

WebView* Platform::webview(web::WebviewId id) const {
  check_ui_thread(ui_thread_);
  auto found = webviews_.find(id);
  return found == webviews_.end() ? nullptr : found->second.get();
}

Result<std::unique_ptr<Menu>> Platform::create_menu(MenuSpec spec, MenuDelegate& delegate) {
  check_ui_thread(ui_thread_);
  return do_create_menu(std::move(spec), delegate);
}

Result<std::unique_ptr<Tray>> Platform::create_tray(const TraySpec& spec, TrayDelegate& delegate) {
  check_ui_thread(ui_thread_);
  return do_create_tray(spec, delegate);
}

std::vector<Monitor> Platform::monitors() const {
  check_ui_thread(ui_thread_);
  return do_monitors();
}

Result<web::Position> Platform::cursor_position() const {
  check_ui_thread(ui_thread_);
  return do_cursor_position();
}

Status Platform::close_webview(web::WebviewId webview) {
  check_ui_thread(ui_thread_);
  auto found = webviews_.find(webview);
  if (found == webviews_.end()) return Failure{"webview not found"};
  // If the host window has left the table, this fails before any native work, and the web view
  // stays in the table.
  Window* host = window(found->second->window());
  if (!host) return Failure{"window not found"};
  // The backend's native close runs while both objects are still registered; the tables are
  // updated after it.
  do_close_webview(*found->second, *host);
  host->remove_webview(webview);
  webviews_.erase(found);
  return {};
}

Status Platform::move_webview(web::WebviewId webview, web::WindowId target) {
  check_ui_thread(ui_thread_);
  WebView* moved = this->webview(webview);
  if (!moved) return Failure{"webview not found"};
  Window* from = window(moved->window());
  Window* to = window(target);
  if (!from || !to) return Failure{"window not found"};
  // Moving into the window that already holds it succeeds and changes nothing.
  if (from == to) return {};
  do_move_webview(*moved, *from, *to);
  from->remove_webview(webview);
  to->add_webview(webview);
  // The recorded window changes last, so later lookups and file drags go to the target.
  moved->window_ = target;
  return {};
}

void Platform::follow_resize(web::WindowId id, web::Size before, web::Size now) {
  Window* resized = window(id);
  // A zero or negative previous size would be a division by zero, so the resize is ignored.
  if (!resized || before.width <= 0 || before.height <= 0) return;
  // For example, 800x600 growing to 1000x600 gives across 1.25 and down 1.0, so a view at (400,0)
  // sized 400x600 becomes (500,0) sized 500x600.
  const double across = now.width / before.width;
  const double down = now.height / before.height;
  for (web::WebviewId webview_id : resized->webviews_) {
    WebView* view = webview(webview_id);
    // Web views that are missing from the table or do not auto-resize keep their bounds.
    if (!view || !view->auto_resize()) continue;
    const auto bounds = view->bounds();
    if (!bounds) continue;  // it fills the window already
    view->set_bounds(web::Rect{{bounds->position.x * across, bounds->position.y * down},
                               {bounds->size.width * across, bounds->size.height * down}});
  }
}

void Platform::report_file_drag(web::WebviewId id, const WindowEvent& event) {
  WebView* dragged = webview(id);
  if (!dragged) return;
  // The host is looked up from the web view's current window, so a drag after move_webview is
  // reported by the new window.
  if (Window* host = window(dragged->window())) host->report(event);
}

Window& Platform::adopt(std::unique_ptr<Window> window) {
  const web::WindowId id = window->id();
  // The size is seeded with the native inner size at adoption.
  window->reported_size_ = window->do_inner_size();
  // The callback captures the id, not the window. Once the window has left the table, window()
  // returns null and follow_resize does nothing.
  window->follow_resize_ = [this, id](web::Size before, web::Size now) { follow_resize(id, before, now); };
  // A duplicate id replaces, and so destroys, the window already stored under it.
  return *windows_.insert_or_assign(id, std::move(window)).first->second;
}

WebView& Platform::adopt(std::unique_ptr<WebView> webview) {
  const web::WebviewId id = webview->id();
  // As with windows, a duplicate id replaces the stored web view.
  return *webviews_.insert_or_assign(id, std::move(webview)).first->second;
}

WebView& Platform::adopt(std::unique_ptr<WebView> webview, Window& window) {
  WebView& adopted = adopt(std::move(webview));
  // Joining the list means window_gone later drops this web view with its window.
  window.add_webview(adopted.id());
  return adopted;
}

void Platform::window_gone(web::WindowId window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  // Taken out first: whatever the delegate does, it finds neither the window nor its web views.
  std::unique_ptr<Window> gone = std::move(found->second);
  windows_.erase(found);
  for (web::WebviewId webview : gone->webviews_) webviews_.erase(webview);
  // `gone` keeps the window alive through the report; it is destroyed when this function returns.
  gone->report(window_event::Destroyed{});
}

}  // namespace orvik::platform
