#include "platform/gtk/gtk_scheme_responder.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <string_view>

#include "support/text.hpp"
#include "web/protocol.hpp"

namespace orvik::platform::gtk {

namespace {

void finish_unanswered(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no response");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
  g_object_unref(request);
}

void free_string(gpointer text) { delete static_cast<std::string*>(text); }

}  // namespace

GtkSchemeResponder::GtkSchemeResponder(WebKitURISchemeRequest* request, PostToUi post_to_ui)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), post_to_ui_(std::move(post_to_ui)) {}

GtkSchemeResponder::~GtkSchemeResponder() {
  // Dropped without an answer: the engine must still be told, or the load hangs forever; and it
  // may only be told on the UI thread.
  if (request_) post_to_ui_([request = request_] { finish_unanswered(request); });
}

void GtkSchemeResponder::respond(web::HttpResponse response) {
  if (!request_) return;
  // The body moves into the engine's buffer: a large answer is never copied on its way.
  auto* owned = new std::string(std::move(response.body));
  GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(), free_string, owned);
  const auto size = static_cast<gint64>(g_bytes_get_size(body));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  g_bytes_unref(body);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  const std::string reason(web::reason_phrase(response.status));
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

web::HttpRequest read_scheme_request(WebKitURISchemeRequest* request, bool read_body) {
  web::HttpRequest result;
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
  if (!read_body) return result;
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    // No further than one byte past the largest call: the rest of an oversized body is never read.
    char buffer[16384];
    while (result.body.size() <= web::call_message_limit) {
      const std::size_t wanted = std::min(sizeof buffer, web::call_message_limit + 1 - result.body.size());
      const gssize read = g_input_stream_read(body, buffer, wanted, nullptr, nullptr);
      if (read <= 0) break;
      result.body.append(buffer, static_cast<std::size_t>(read));
    }
    g_object_unref(body);
  }
  return result;
}

}  // namespace orvik::platform::gtk
