#pragma once
// The one place that knows the live windows, web views and documents of the application.
//
// Labels are attributes of handles; lookups by handle or label take the registry's lock for that
// one lookup. Closings are announced to observers (channels, event subscriptions, resource
// tables), which clean up after them instead of being cleaned by hand. The registry is also the
// delivery path to documents: a delivery is taken only while its document is live, checked under
// the lock, so nothing goes to a document once its closing has been recorded. One made on the UI
// thread goes to the web view at once when nothing for its document waits in the UI queue; any
// other waits in that queue behind what waits for its document, so each document gets its
// deliveries in the order they were made.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/document_sink.hpp"
#include "platform/platform.hpp"

namespace orvik::host {

struct WindowEntry {
  web::WindowId id;
  std::string label;
};

struct WebviewEntry {
  web::WebviewId id;
  std::string label;
  web::WindowId window;
  std::string window_label;
};

// Told of closings (and of new windows) on the thread that records them (the UI thread), with no
// registry lock held.
class CloseObserver {
 public:
  virtual ~CloseObserver() = default;
  // After the window was recorded, before its web views.
  virtual void window_added(const WindowEntry& /*window*/) {}
  virtual void document_closed(const web::DocumentRef& /*document*/) {}
  virtual void webview_closed(const WebviewEntry& /*webview*/) {}
  // After the window's web views were announced.
  virtual void window_closed(const WindowEntry& /*window*/) {}
};

class HostRegistry final : public bridge::DocumentHost {
 public:
  explicit HostRegistry(platform::Platform& platform) : platform_(platform) {}
  HostRegistry(const HostRegistry&) = delete;
  HostRegistry& operator=(const HostRegistry&) = delete;

  // Observers are added before the first window and live as long as the registry.
  void observe(CloseObserver& observer);
  // For an observer that goes before the registry.
  void forget(CloseObserver& observer);

  void add_window(web::WindowId window, std::string label);
  // Fails when the window is unknown.
  Status add_webview(web::WebviewId webview, std::string label, web::WindowId window);
  // A document of a live web view showed itself (it made a call, or the engine named it the main
  // frame's current document). It stays live until its closing is recorded.
  void add_document(const web::DocumentRef& document);
  // The document left its frame, or its frame went.
  void close_document(const web::DocumentRef& document);
  // The window is destroyed: its web views and their documents close with it.
  void close_window(web::WindowId window);
  // One web view is closed, with its documents; its window stays.
  void close_webview(web::WebviewId webview);
  // A web view moved into another window. Fails when either is unknown.
  Status move_webview(web::WebviewId webview, web::WindowId window);

  [[nodiscard]] std::optional<WebviewEntry> webview(web::WebviewId webview) const;
  [[nodiscard]] std::optional<WebviewEntry> webview_by_label(std::string_view label) const;
  [[nodiscard]] std::vector<WebviewEntry> webviews() const;
  [[nodiscard]] std::vector<WindowEntry> windows() const;
  [[nodiscard]] bool has_windows() const;

  // bridge::DocumentHost
  [[nodiscard]] Status deliver(const web::DocumentRef& document,
                               web::DocumentDelivery delivery) const override;
  [[nodiscard]] bool is_live(const web::DocumentRef& document) const override;

  // A delivery that answers a message the document posted: in the same order as `deliver`, and
  // through the message's own answer (`reply`, when there is one and it is still unused) rather
  // than as a message of its own to the web view.
  [[nodiscard]] Status answer(const web::DocumentRef& document, web::DocumentDelivery delivery,
                              std::shared_ptr<platform::MessageReply> reply) const;

 private:
  struct WebviewRecord {
    std::string label;
    web::WindowId window;
  };

  std::optional<WebviewEntry> entry_locked(web::WebviewId id, const WebviewRecord& record) const;
  // On the UI thread, with no lock held.
  void hand_over(const web::DocumentRef& document, web::DocumentDelivery delivery, platform::MessageReply* reply) const;

  platform::Platform& platform_;
  std::vector<CloseObserver*> observers_;
  mutable std::mutex mutex_;
  std::map<web::WindowId, std::string> windows_;
  std::map<web::WebviewId, WebviewRecord> webviews_;
  std::set<web::DocumentRef> documents_;
  // Deliveries waiting in the UI queue, per document (none: not listed).
  mutable std::map<web::DocumentRef, std::size_t> queued_;
};

}  // namespace orvik::host
