#pragma once
// A web view as a WebKitWebView: deliveries to documents through the web-process extension,
// and the documents the extension reports.

#include <webkit2/webkit2.h>

#include <functional>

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

 private:
  void do_deliver(web::DocumentId document, web::DocumentDelivery delivery) override;
  std::optional<DocumentInfo> do_main_document() const override { return main_document_; }
  std::optional<web::Rect> do_bounds() const override { return options_.bounds; }
  void do_set_bounds(std::optional<web::Rect> bounds) override;
  void do_apply(const WebviewChange& change) override;

  static gboolean on_user_message(WebKitWebView* view, WebKitUserMessage* message, gpointer data);
  void on_document_message(WebKitUserMessage* message, GVariant* parameters);
  void on_document_created(GVariant* parameters);
  void on_document_gone(GVariant* parameters);

  WebKitWebView* view_;
  WebviewOptions options_;
  PlaceWidget place_;
  std::optional<DocumentInfo> main_document_;
};

}  // namespace orvik::platform::gtk
