// The floor for the channel benchmark: a minimal WebKitGTK program whose page fetches the same
// bytes from a custom-scheme handler that answers at once from memory (no copy, no script, no
// second request). The scheme is registered the way the client registers its bridge scheme
// (secure, CORS-enabled) and answers with the same CORS header.
//
//   orvik_bench_channel_floor URL DATA_DIR SIZE
#include <libsoup/soup.h>

#include <cstdlib>
#include <string>

#include "floor_window.hpp"

namespace {

GBytes* payload = nullptr;

void answer(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(payload);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(payload)));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    g_printerr("usage: %s URL DATA_DIR SIZE\n", argv[0]);
    return 2;
  }
  const std::size_t size = std::strtoull(argv[3], nullptr, 10);
  auto* bytes = static_cast<guint8*>(g_malloc(size));
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<guint8>(i % 251);
  payload = g_bytes_new_take(bytes, size);

  gtk_init(&argc, &argv);
  WebKitWebContext* context = orvik::bench::floor_context(argv[2]);
  webkit_web_context_register_uri_scheme(context, "floor", answer, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");

  WebKitWebView* view = orvik::bench::show_floor_window(context);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  g_bytes_unref(payload);
  return 0;
}
