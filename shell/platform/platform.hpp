#pragma once
// The platform layer: every window-toolkit and web-engine operation the shell needs, as
// operations rather than toolkit objects. Public non-virtual operations check thread affinity
// and forward to the backend's private implementation (gtk, headless; win32 later).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "config/window_entry.hpp"
#include "platform/document.hpp"
#include "platform/flavour.hpp"
#include "platform/http.hpp"
#include "platform/icon_pixels.hpp"
#include "support/result.hpp"

namespace orvik::platform {

// Completes one intercepted custom-scheme request. Must be called on the UI thread; the first
// call answers, later calls do nothing.
class SchemeResponder {
 public:
  virtual ~SchemeResponder() = default;
  virtual void respond(HttpResponse response) = 0;
};

// Called on the UI thread for each request of a registered scheme; returns at once and answers
// later through the responder.
using SchemeHandler =
    std::function<void(WebviewId, HttpRequest, std::shared_ptr<SchemeResponder>)>;

struct CustomScheme {
  std::string name;
  SchemeHandler handler;
  // Only a scheme that takes calls reads request bodies; any page may send a large body to any
  // scheme, and reading it would hold up the UI thread for nothing.
  bool reads_body = false;
};

struct InitializationScript {
  std::string source;
  bool main_frame_only = true;
};

// A message posted by page script, with the document that posted it and that document's address.
// A posting function stays bound to the document it was made for: once the frame holds another
// document, calls through it never arrive here.
struct PostedMessage {
  std::string body;
  std::string document_url;
  DocumentId document;  // a token of 0 stands for the main frame's current document
  bool main_frame = true;
};
using MessageHandler = std::function<void(WebviewId, PostedMessage)>;

// A document left its frame (navigation, frame removed) or its web view is going.
using DocumentGoneHandler = std::function<void(WebviewId, DocumentId)>;

// The current document of a web view's main frame and its address.
struct DocumentInfo {
  DocumentId id;
  std::string url;
};
// A page opened a window of the live platform's origin (window.open, target=_blank): the new
// web view, in a window of its own, is related to its opener and shares its schemes, scripts and
// message handler.
using RelatedWebviewHandler = std::function<void(WebviewId opener, WebviewId opened)>;

struct WebviewOptions {
  std::string label;
  std::string start_url;  // absolute address of the first navigation
  std::filesystem::path data_directory;
  std::optional<std::string> user_agent;
  bool incognito = false;
  // Custom schemes, by name; the backend maps them to its flavour's address form.
  std::vector<CustomScheme> schemes;
  std::vector<InitializationScript> initialization_scripts;
  MessageHandler on_message;
  DocumentGoneHandler on_document_gone;
  // The local page shown while the site of a main-frame load cannot be reached (absolute
  // address); without it the engine shows its own error text.
  std::optional<std::string> offline_page;
  // The live platform's address: windows its pages open to this origin open in the client,
  // every other web address in the user's default browser. Empty: none opens in the client.
  std::string popup_site_url;
  RelatedWebviewHandler on_related_webview;  // optional
};

enum class WindowEvent { close_requested, destroyed };
using WindowEventHandler = std::function<void(WindowId, WindowEvent)>;

class Platform {
 public:
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  const Flavour& flavour() const { return *flavour_; }

  // --- event loop (UI thread) ---
  // Creates the native event loop on the calling thread (the main thread), which becomes the UI
  // thread. Fails when the toolkit cannot start (no display, for example).
  Status create_event_loop();
  // Runs the loop on the calling thread, which becomes the UI thread; `on_ready` runs once when
  // the loop is up. Returns the code given to exit().
  int run(std::function<void()> on_ready);
  void exit(int code);
  // From any thread: runs `task` on the UI thread, in one posting order across all threads.
  // Never runs it at once, not even when called on the UI thread, so a task never runs under the
  // locks of the code that posted it.
  void post_to_ui(std::function<void()> task);
  bool on_ui_thread() const;

  // --- windows and web views (UI thread) ---
  void set_window_event_handler(WindowEventHandler handler);
  Result<WindowId> create_window(const config::WindowEntry& entry, const std::optional<RgbaImage>& icon);
  Result<WebviewId> create_webview(WindowId window, WebviewOptions options);
  void destroy_window(WindowId window);
  // Hands `delivery` to one document. Dropped when that document is no longer its frame's
  // current one: nothing meant for a document ever reaches its successor.
  void deliver(WebviewId webview, DocumentId document, DocumentDelivery delivery);
  // The current document of the web view's main frame, once the engine has made one.
  std::optional<DocumentInfo> main_document(WebviewId webview) const;

  // --- system services (any thread) ---
  void fill_random(std::span<std::uint8_t> bytes) const { do_fill_random(bytes); }
  // The user's data folder (XDG data home; the local application data folder on Windows).
  Result<std::filesystem::path> user_data_dir() const { return do_user_data_dir(); }
  // The application icon embedded in the executable at the system's large-icon size.
  std::optional<RgbaImage> default_window_icon() const { return do_default_window_icon(); }

 protected:
  explicit Platform(const Flavour& flavour) : flavour_(&flavour) {}
  // Marks the calling thread as the UI thread; backends call it when their loop starts.
  void bind_ui_thread() { ui_thread_ = std::this_thread::get_id(); }
  void raise_window_event(WindowId window, WindowEvent event);

 private:
  virtual Status do_create_event_loop() = 0;
  virtual int do_run(std::function<void()> on_ready) = 0;
  virtual void do_exit(int code) = 0;
  virtual void do_post_to_ui(std::function<void()> task) = 0;
  virtual Result<WindowId> do_create_window(const config::WindowEntry& entry,
                                            const std::optional<RgbaImage>& icon) = 0;
  virtual Result<WebviewId> do_create_webview(WindowId window, WebviewOptions options) = 0;
  virtual void do_destroy_window(WindowId window) = 0;
  virtual void do_deliver(WebviewId webview, DocumentId document, DocumentDelivery delivery) = 0;
  virtual std::optional<DocumentInfo> do_main_document(WebviewId webview) const = 0;
  virtual void do_fill_random(std::span<std::uint8_t> bytes) const = 0;
  virtual Result<std::filesystem::path> do_user_data_dir() const = 0;
  virtual std::optional<RgbaImage> do_default_window_icon() const = 0;

  const Flavour* flavour_;
  std::thread::id ui_thread_{};
  WindowEventHandler window_events_;
};

}  // namespace orvik::platform
