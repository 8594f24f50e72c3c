#pragma once
// A web view: what it is made with, what it reports, and its face.
//
// The backend owns every web view; one stays valid until its window's delegate hears
// `Destroyed` (a web view that a page opened lives as long as its own window). Every operation
// runs on the UI thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/document.hpp"
#include "web/geometry.hpp"
#include "web/http.hpp"
#include "platform/rules/engine_arguments.hpp"
#include "web/initialization_script.hpp"
#include "platform/ui_thread.hpp"
#include "platform/window_state.hpp"

namespace orvik::platform {

// Completes one intercepted custom-scheme request. Must be called on the UI thread; the first
// call answers, later calls do nothing.
class SchemeResponder {
 public:
  virtual ~SchemeResponder() = default;
  virtual void respond(web::HttpResponse response) = 0;
};

// Called on the UI thread for each request of a registered scheme; returns at once and answers
// later through the responder.
using SchemeHandler =
    std::function<void(web::WebviewId, web::HttpRequest, std::shared_ptr<SchemeResponder>)>;

struct CustomScheme {
  std::string name;
  SchemeHandler handler;
  // Only a scheme that takes calls reads request bodies; any page may send a large body to any
  // scheme, and reading it would hold up the UI thread for nothing.
  bool reads_body = false;
};

// The engine's own answer to one posted message: a road straight back to the document that
// posted it, beside the web view's deliveries (and in one order with them: the answer follows
// whatever was handed to the web view before it is sent). Released without being used, the
// message gets an empty answer, which the document ignores. Any thread may release it.
class MessageReply {
 public:
  virtual ~MessageReply() = default;
  // On the UI thread. Hands `delivery` to the posting document as the answer (dropped there
  // when the frame holds another document, as every delivery is). Only the first call sends;
  // a later one returns false and leaves `delivery` as it was.
  virtual bool send(web::DocumentDelivery& delivery) = 0;
};

// A message posted by page script, with the document that posted it and that document's address.
// A posting function stays bound to the document it was made for: once the frame holds another
// document, calls through it never arrive here.
struct PostedMessage {
  std::string body;
  std::string document_url;
  web::DocumentId document;  // a token of 0 stands for the main frame's current document
  bool main_frame = true;
  // The answer road of this message, when the engine has one.
  std::shared_ptr<MessageReply> reply = nullptr;
};
using MessageHandler = std::function<void(web::WebviewId, PostedMessage)>;

// The current document of a web view's main frame and its address.
struct DocumentInfo {
  web::DocumentId id;
  std::string url;
};

struct WebviewOptions {
  std::string label;
  std::string start_url;  // absolute address of the first navigation
  std::filesystem::path data_directory;
  std::optional<std::string> user_agent;
  bool incognito = false;
  // Custom schemes, by name; the backend maps them to its flavour's address form.
  std::vector<CustomScheme> schemes;
  std::vector<web::InitializationScript> initialization_scripts;
  // The local page shown while the site of a main-frame load cannot be reached (absolute
  // address); without it the engine shows its own error text.
  std::optional<std::string> offline_page;
  // The live platform's address: windows its pages open to this origin open in the client,
  // every other web address in the user's default browser. Empty: none opens in the client.
  std::string popup_site_url;
  // Where the web view sits in its window; none: it fills the window and follows its size.
  std::optional<web::Rect> bounds;
  // The engine's start arguments as the Windows engine takes them (engine_start_arguments); a
  // backend whose engine has settings instead takes from them what it has a setting for.
  std::string engine_arguments;
  // Files dragged in from other programs reach the web view's window as file-drag events, and the
  // engine's own handling of such drops (which opens a dropped file in the page) is off. Off: the
  // engine handles them as it would anywhere.
  bool file_drops = false;
  // Custom schemes travel as https rather than http (engines that serve them on a web scheme).
  bool use_https_scheme = false;
};

// Told on the UI thread.
class WebviewDelegate {
 public:
  virtual ~WebviewDelegate() = default;
  virtual void message_posted(web::WebviewId webview, PostedMessage message) = 0;
  // A document left its frame (navigation, frame removed) or its web view is going.
  virtual void document_gone(web::WebviewId webview, web::DocumentId document) = 0;
  // A page is opening a window of the live platform's origin (window.open, target=_blank): the
  // options of the new web view, made from the opener's (`options`, without a start address or
  // bounds). Their label names the web view and its window, and their scripts tell its pages
  // so; the opener's are never the right ones, as the window is not the opener's.
  virtual WebviewOptions related_webview_options(web::WebviewId /*opener*/, WebviewOptions options) {
    return options;
  }
  // That web view now exists with those options: in a window of its own (under a window handle
  // of its own, never the opener's, and in the backend's window table like any other), related
  // to its opener, sharing its schemes and delegate.
  virtual void related_webview_opened(web::WebviewId /*opener*/, web::WebviewId /*opened*/) {}
  // That web view went with its window (told as the window's `Destroyed` is).
  virtual void related_webview_closed(web::WebviewId /*closed*/) {}
};

class WebView {
 public:
  virtual ~WebView() = default;
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  web::WebviewId id() const { return id_; }
  web::WindowId window() const { return window_; }
  const std::string& label() const { return label_; }

  // Hands `delivery` to one document. Dropped when that document is no longer its frame's
  // current one: nothing meant for a document ever reaches its successor.
  void deliver(web::DocumentId document, web::DocumentDelivery delivery);
  // The current document of the main frame, once the engine has made one.
  std::optional<DocumentInfo> main_document() const;
  // Where the web view sits in its window; none: it fills the window.
  std::optional<web::Rect> bounds() const;
  void set_bounds(std::optional<web::Rect> bounds);
  // When on, the web view keeps its bounds as the same fractions of its window's client area
  // whenever the window is resized.
  bool auto_resize() const { return auto_resize_; }
  void set_auto_resize(bool on) { auto_resize_ = on; }
  void apply(const WebviewChange& change);

 protected:
  WebView(const UiThread& ui_thread, web::WebviewId id, web::WindowId window, std::string label, WebviewDelegate& delegate)
      : ui_thread_(ui_thread), id_(id), window_(window), label_(std::move(label)), delegate_(&delegate) {}
  WebviewDelegate& delegate() const { return *delegate_; }
  void set_delegate(WebviewDelegate& delegate) { delegate_ = &delegate; }

 private:
  virtual void do_deliver(web::DocumentId document, web::DocumentDelivery delivery) = 0;
  virtual std::optional<DocumentInfo> do_main_document() const = 0;
  virtual std::optional<web::Rect> do_bounds() const = 0;
  virtual void do_set_bounds(std::optional<web::Rect> bounds) = 0;
  virtual void do_apply(const WebviewChange& change) = 0;

  const UiThread& ui_thread_;
  web::WebviewId id_;
  web::WindowId window_;
  std::string label_;
  WebviewDelegate* delegate_;
  bool auto_resize_ = false;

  friend class Platform;  // moves a web view to another window
};

}  // namespace orvik::platform
