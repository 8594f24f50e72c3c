/*
 * Provides the WebKitGTK pieces the floor programs share: a web context with its own data folder,
 * a window holding one web view of that context, and a reply that finishes a custom-scheme request
 * from a byte buffer. A caller creates the context, registers its scheme on it, shows the window,
 * loads a URL and then runs gtk_main.
 */
#include "floor_window.hpp"

#include <libsoup/soup.h>

namespace orvik::bench {

WebKitWebContext* floor_context(const char* data_dir) {
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", data_dir, nullptr);
  return webkit_web_context_new_with_website_data_manager(manager);
}

WebKitWebView* show_floor_window(WebKitWebContext* context, WebKitUserContentManager* content) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  // The "user-content-manager" property is passed only when `content` is given, so a null
  // `content` leaves the view's default manager in place.
  auto* view = WEBKIT_WEB_VIEW(content != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                                 "user-content-manager", content, nullptr)
                                                  : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  return view;
}

void answer_from_memory(WebKitURISchemeRequest* request, GBytes* body, const char* type) {
  // The memory stream takes its own reference to `body`, so the bytes are served without a copy
  // and the caller's reference stays valid.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  // With this header the pages served by the test server, which have an http origin, can read the
  // reply.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace orvik::bench
