#pragma once
// A web view as a WebKitWebView: deliveries to documents through the web-process extension,
// and the documents the extension reports.

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/webview.hpp"

namespace orvik::platform::gtk {

// Where the web view's widget goes when its bounds change.
using PlaceWidget = std::function<void(GtkWidget*, const std::optional<web::Rect>&)>;

class GtkWebviewObject final : public WebView {
 public:
  GtkWebviewObject(const UiThread& ui_thread, web::WebviewId id, web::WindowId window, WebKitWebView* view,
                   WebviewOptions options, WebviewDelegate& delegate, PlaceWidget place);
  ~GtkWebviewObject() override;

  WebKitWebView* native() const { return view_; }
  const WebviewOptions& options() const { return options_; }
  // The web view moved to another window: its widget is placed there from now on.
  void set_place(PlaceWidget place) { place_ = std::move(place); }
  using WebView::delegate;

  // The web view that owns `view`, if it is one of the backend's.
  static GtkWebviewObject* of(WebKitWebView* view);
  // The web view whose page in a web process is `page`, if it is one of the backend's.
  static GtkWebviewObject* with_page(guint64 page);

  // A message of the extension that came on the direct channel, for this web view's page as long
  // as `key` is one the page told this web view through the engine.
  void on_channel_message(guint64 key, const char* name, GVariant* parameters);

 private:
  void do_deliver(web::DocumentId document, web::DocumentDelivery delivery) override;
  std::optional<DocumentInfo> do_main_document() const override { return main_document_; }
  std::optional<web::Rect> do_bounds() const override { return options_.bounds; }
  void do_set_bounds(std::optional<web::Rect> bounds) override;
  void do_apply(const WebviewChange& change) override;

  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data);
  // `message` is the engine's message to answer, or null for one that came on the channel.
  void on_document_message(GVariant* parameters, WebKitUserMessage* message);
  void on_document_created(GVariant* parameters);
  void on_document_gone(GVariant* parameters);
  // A message of the extension that reached this web view, by the engine or the channel; false for
  // a name it does not know. `message` as for on_document_message.
  bool take_page_message(const char* name, GVariant* parameters, WebKitUserMessage* message);
  void channel_key_told(GVariant* parameters);

  WebKitWebView* view_;
  WebviewOptions options_;
  PlaceWidget place_;
  std::optional<DocumentInfo> main_document_;
  // The keys this web view's pages told it (a page in a new web process tells a new one).
  std::vector<guint64> channel_keys_;
  // Channel messages that came before the key they name, in the order they came.
  struct PendingMessage {
    guint64 key;
    std::string name;
    GVariant* parameters;  // owned
  };
  std::deque<PendingMessage> pending_messages_;
};

}  // namespace orvik::platform::gtk
