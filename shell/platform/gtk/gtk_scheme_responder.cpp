#include "platform/gtk/gtk_scheme_responder.hpp"

#include <libsoup/soup.h>

#include <string_view>

#include "support/text.hpp"

namespace orvik::platform::gtk {

GtkSchemeResponder::GtkSchemeResponder(WebKitURISchemeRequest* request)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

GtkSchemeResponder::~GtkSchemeResponder() {
  if (request_) {
    // Dropped without an answer: the engine must still be told, or the load hangs forever.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no response");
    webkit_uri_scheme_request_finish_error(request_, error);
    g_error_free(error);
    g_object_unref(request_);
  }
}

void GtkSchemeResponder::respond(const HttpResponse& response) {
  if (!request_) return;
  GBytes* body = g_bytes_new(response.body.data(), response.body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body.size()));
  g_object_unref(stream);
  const std::string reason(reason_phrase(response.status));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), reason.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    // A value the HTTP layer cannot carry is left out rather than failing the whole answer.
    if (!is_visible_ascii_or_tab(value)) continue;
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer, value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request_, answer);
  g_object_unref(answer);
  g_object_unref(request_);
  request_ = nullptr;
}

HttpRequest read_scheme_request(WebKitURISchemeRequest* request) {
  HttpRequest result;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) result.method = method;
  if (const char* uri = webkit_uri_scheme_request_get_uri(request)) result.uri = uri;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      result.headers.emplace_back(name, value);
    }
  }
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    char buffer[16384];
    for (;;) {
      const gssize read = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr);
      if (read <= 0) break;
      result.body.append(buffer, static_cast<std::size_t>(read));
    }
    g_object_unref(body);
  }
  return result;
}

}  // namespace orvik::platform::gtk
