/*
 * Decides what happens when a page asks the engine for a new window. attach_webview hooks a view's
 * create signal with a ViewState that the signal's closure owns and deletes. on_create routes the
 * target and applies the popup limiter, then drops the request, opens the target in the default
 * browser, or asks create_related for a related view. A view made that way is kept on web pages by
 * keep_on_web_pages, counted in open_windows_ until it is destroyed, and shown by on_ready_to_show
 * when the engine signals ready-to-show.
 */
#include "platform/gtk/gtk_new_windows.hpp"

#include "platform/gtk/gtk_external_opener.hpp"
#include "platform/gtk/gtk_showing_page.hpp"

namespace orvik::platform::gtk {

struct NewWindows::ViewState {
  NewWindows* owner;
  std::string popup_site_url;
  CreateRelatedView create_related;
};

namespace {

void follow_title(WebKitWebView* popup, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(popup);
  // An empty or missing title shows the fixed fallback name instead.
  gtk_window_set_title(GTK_WINDOW(window), title && *title ? title : "Korvanta Rivo Solutions");
}

// The engine has set the popup up: its window, hidden until now, shows at the size the page
// asked for within reason and with the opener's icon.
void on_ready_to_show(WebKitWebView* popup, gpointer opener_data) {
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(popup));
  if (!GTK_IS_WINDOW(window)) return;
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(popup), &geometry);
  // A side the page named no size for is 0 here, which no window is: it gets the default.
  const auto size = browsing::page_window_size(geometry.width, geometry.height);
  gtk_window_set_default_size(GTK_WINDOW(window), size.width, size.height);
  GtkWidget* opener_window = gtk_widget_get_toplevel(GTK_WIDGET(opener_data));
  if (GTK_IS_WINDOW(opener_window)) {
    // Only the list container is freed; the icons themselves stay with both windows.
    if (GList* icons = gtk_window_get_icon_list(GTK_WINDOW(opener_window))) {
      gtk_window_set_icon_list(GTK_WINDOW(window), icons);
      g_list_free(icons);
    }
  }
  follow_title(popup, nullptr, window);
  // Connected with the window as the object, so the handler goes away when the window is
  // destroyed.
  g_signal_connect_object(popup, "notify::title", G_CALLBACK(follow_title), window, GConnectFlags{});
  // window.close() from the page (or its opener) closes the window.
  g_signal_connect_object(popup, "close", G_CALLBACK(gtk_widget_destroy), window, G_CONNECT_SWAPPED);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(popup));
}

gboolean on_popup_navigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Only navigation actions are checked; other decisions return FALSE to keep the default
  // handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool web_page = uri && (g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "http:") ||
                                g_str_has_prefix(uri, "about:") || g_str_has_prefix(uri, "blob:") ||
                                g_str_has_prefix(uri, "data:"));
  // Web schemes go ahead; any other, such as mailto:, is ignored, and returning TRUE stops other
  // handlers from deciding.
  if (web_page) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void NewWindows::attach_webview(WebKitWebView* view, std::string popup_site_url, CreateRelatedView create_related) {
  auto* state = new ViewState{this, std::move(popup_site_url), std::move(create_related)};
  // The destroy notifier deletes the ViewState when the handler is disconnected, which happens at
  // the latest when the view is finalized.
  g_signal_connect_data(view, "create", G_CALLBACK(on_create), state,
                        +[](gpointer data, GClosure*) { delete static_cast<ViewState*>(data); }, GConnectFlags{});
}

void NewWindows::keep_on_web_pages(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_popup_navigation), nullptr);
}

GtkWidget* NewWindows::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* state = static_cast<ViewState*>(data);
  NewWindows* self = state->owner;
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The opener is the document that shows, and only while the view is not leaving its origin.
  const std::string opener_url = showing_origin(view) ? committed_uri(view) : std::string();
  const auto route = browsing::route_new_window(target ? target : "", opener_url, state->popup_site_url);
  // Returning nullptr tells the engine that no view was created.
  if (route == browsing::NewWindowRoute::dropped) return nullptr;
  const bool in_client = route == browsing::NewWindowRoute::in_client;
  // The limiter is given the current count of open client windows; external opens pass 0.
  if (!self->limiter_.admit(browsing::PopupLimiter::Clock::now(), in_client ? self->open_windows_ : 0)) return nullptr;
  if (!in_client) {
    open_in_default_browser(target);
    return nullptr;
  }

  WebKitWebView* popup = state->create_related ? state->create_related(view) : nullptr;
  // Without a create_related callback, or if it yields nothing, the request is dropped after the
  // limiter has counted it.
  if (!popup) return nullptr;
  self->keep_on_web_pages(popup);
  ++self->open_windows_;
  // The counter falls when the popup is destroyed, balancing the increment above.
  g_signal_connect(popup, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer owner) {
                     --static_cast<NewWindows*>(owner)->open_windows_;
                   }), self);
  // Tied to the opener view, so the handler is disconnected if the opener goes first; the opener
  // is passed so its window's icons can be copied.
  g_signal_connect_object(popup, "ready-to-show", G_CALLBACK(on_ready_to_show), view, GConnectFlags{});
  return GTK_WIDGET(popup);
}

}  // namespace orvik::platform::gtk
