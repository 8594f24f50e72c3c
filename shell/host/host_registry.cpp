#include "host/host_registry.hpp"

#include <algorithm>
#include <utility>

namespace orvik::host {

void HostRegistry::observe(CloseObserver& observer) { observers_.push_back(&observer); }

void HostRegistry::forget(CloseObserver& observer) { std::erase(observers_, &observer); }

void HostRegistry::add_window(web::WindowId window, std::string label) {
  const WindowEntry added{window, label};
  {
    std::lock_guard lock(mutex_);
    windows_.insert_or_assign(window, std::move(label));
  }
  for (CloseObserver* observer : observers_) observer->window_added(added);
}

Status HostRegistry::add_webview(web::WebviewId webview, std::string label, web::WindowId window) {
  std::lock_guard lock(mutex_);
  if (!windows_.contains(window)) return Failure{"window not found"};
  webviews_.insert_or_assign(webview, WebviewRecord{std::move(label), window});
  return {};
}

void HostRegistry::add_document(const web::DocumentRef& document) {
  std::lock_guard lock(mutex_);
  if (webviews_.contains(document.webview)) documents_.insert(document);
}

void HostRegistry::close_document(const web::DocumentRef& document) {
  {
    std::lock_guard lock(mutex_);
    if (documents_.erase(document) == 0) return;
  }
  for (CloseObserver* observer : observers_) observer->document_closed(document);
}

void HostRegistry::close_window(web::WindowId window) {
  std::vector<WebviewEntry> closed;
  WindowEntry closed_window{window, {}};
  {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(window);
    if (found == windows_.end()) return;
    closed_window.label = found->second;
    for (auto record = webviews_.begin(); record != webviews_.end();) {
      if (record->second.window != window) {
        ++record;
        continue;
      }
      closed.push_back(WebviewEntry{record->first, record->second.label, window, found->second});
      auto first = documents_.lower_bound(web::DocumentRef{record->first, {}});
      auto last = first;
      while (last != documents_.end() && last->webview == record->first) ++last;
      documents_.erase(first, last);
      record = webviews_.erase(record);
    }
    windows_.erase(found);
  }
  for (const auto& webview : closed) {
    for (CloseObserver* observer : observers_) observer->webview_closed(webview);
  }
  for (CloseObserver* observer : observers_) observer->window_closed(closed_window);
}

void HostRegistry::close_webview(web::WebviewId webview) {
  std::optional<WebviewEntry> closed;
  {
    std::lock_guard lock(mutex_);
    auto record = webviews_.find(webview);
    if (record == webviews_.end()) return;
    closed = entry_locked(webview, record->second);
    auto first = documents_.lower_bound(web::DocumentRef{webview, {}});
    auto last = first;
    while (last != documents_.end() && last->webview == webview) ++last;
    documents_.erase(first, last);
    webviews_.erase(record);
  }
  if (!closed) return;
  for (CloseObserver* observer : observers_) observer->webview_closed(*closed);
}

Status HostRegistry::move_webview(web::WebviewId webview, web::WindowId window) {
  std::lock_guard lock(mutex_);
  auto record = webviews_.find(webview);
  if (record == webviews_.end()) return Failure{"webview not found"};
  if (!windows_.contains(window)) return Failure{"window not found"};
  record->second.window = window;
  return {};
}

std::optional<WebviewEntry> HostRegistry::entry_locked(web::WebviewId id, const WebviewRecord& record) const {
  auto window = windows_.find(record.window);
  if (window == windows_.end()) return std::nullopt;
  return WebviewEntry{id, record.label, record.window, window->second};
}

std::optional<WebviewEntry> HostRegistry::webview(web::WebviewId webview) const {
  std::lock_guard lock(mutex_);
  auto found = webviews_.find(webview);
  if (found == webviews_.end()) return std::nullopt;
  return entry_locked(found->first, found->second);
}

std::optional<WebviewEntry> HostRegistry::webview_by_label(std::string_view label) const {
  std::lock_guard lock(mutex_);
  auto found = std::ranges::find_if(webviews_, [label](const auto& record) { return record.second.label == label; });
  if (found == webviews_.end()) return std::nullopt;
  return entry_locked(found->first, found->second);
}

std::vector<WebviewEntry> HostRegistry::webviews() const {
  std::lock_guard lock(mutex_);
  std::vector<WebviewEntry> entries;
  entries.reserve(webviews_.size());
  for (const auto& [id, record] : webviews_) {
    if (auto entry = entry_locked(id, record)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<WindowEntry> HostRegistry::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<WindowEntry> entries;
  entries.reserve(windows_.size());
  for (const auto& [id, label] : windows_) entries.push_back({id, label});
  return entries;
}

bool HostRegistry::has_windows() const {
  std::lock_guard lock(mutex_);
  return !windows_.empty();
}

Status HostRegistry::deliver(const web::DocumentRef& document, web::DocumentDelivery delivery) const {
  return answer(document, std::move(delivery), nullptr);
}

Status HostRegistry::answer(const web::DocumentRef& document, web::DocumentDelivery delivery,
                            std::shared_ptr<platform::MessageReply> reply) const {
  {
    std::lock_guard lock(mutex_);
    if (!documents_.contains(document)) return Failure{std::string(bridge::document_gone_text)};
    if (!platform_.on_ui_thread() || queued_.contains(document)) {
      // Queued under the lock (posting only queues), so every delivery queued before a closing is
      // recorded runs before anything the closing sets off; the UI queue keeps one order for all.
      ++queued_[document];
      // `this` outlives the task: no UI task runs once the registry is gone. The registry is a
      // member of the shell, which is made after the platform and goes before it, and only once
      // the platform's loop has returned (run_program) or when it never ran (a failed build).
      // The GTK and Win32 loops drop what is still queued when they return and every task posted
      // after, and nothing pumps the UI queue then. The headless test platform keeps its queue
      // until it goes itself, and its users destroy the shell just before it (HeadlessShell).
      platform_.post_to_ui([this, document, delivery = std::move(delivery), reply = std::move(reply)]() mutable {
        {
          std::lock_guard relock(mutex_);
          if (auto found = queued_.find(document); found != queued_.end() && --found->second == 0) queued_.erase(found);
        }
        hand_over(document, std::move(delivery), reply.get());
      });
      return {};
    }
  }
  // On the UI thread with nothing before it for this document: the closing of a document is
  // recorded on this thread too, so it is still live, and handing over runs no script here.
  hand_over(document, std::move(delivery), reply.get());
  return {};
}

void HostRegistry::hand_over(const web::DocumentRef& document, web::DocumentDelivery delivery,
                             platform::MessageReply* reply) const {
  // Everything handed to the web view for this document before has gone to it, so the answer
  // of the message follows it.
  if (reply != nullptr && reply->send(delivery)) return;
  if (auto* webview = platform_.webview(document.webview)) webview->deliver(document.document, std::move(delivery));
}

bool HostRegistry::is_live(const web::DocumentRef& document) const {
  std::lock_guard lock(mutex_);
  return documents_.contains(document);
}

}  // namespace orvik::host
