// The floor for the channel benchmark: a minimal WebKitGTK program whose page fetches the same
// bytes from a custom-scheme handler that answers at once from memory (no copy, no script, no
// second request). The scheme is registered the way the client registers its bridge scheme
// (secure, CORS-enabled) and answers with the same CORS header.
//
//   orvik_bench_channel_floor URL DATA_DIR SIZE
#include <cstdlib>
#include <string>

#include "floor_window.hpp"

namespace {

GBytes* payload = nullptr;

void answer(WebKitURISchemeRequest* request, gpointer) {
  orvik::bench::answer_from_memory(request, payload, "application/octet-stream");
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
