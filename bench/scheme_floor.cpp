// The floor for serving local content through the engine: a minimal WebKitGTK program whose
// custom scheme answers from files held uncompressed in memory (no lookup table beyond a map, no
// policy, no sniffing, no copy), registered secure and CORS-enabled as the client registers its
// app scheme. Its page is served the same way, so its requests are same-origin as a local page's.
//
//   orvik_bench_scheme_floor URL DATA_DIR /path=FILE...
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "floor_window.hpp"

namespace {

std::map<std::string, GBytes*> files;

const char* type_of(const std::string& path) {
  if (path.ends_with(".html")) return "text/html";
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  return "application/octet-stream";
}

void answer(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  auto found = files.find(path);
  if (found == files.end()) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  orvik::bench::answer_from_memory(request, found->second, type_of(path));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    g_printerr("usage: %s URL DATA_DIR /path=FILE...\n", argv[0]);
    return 2;
  }
  for (int index = 3; index < argc; ++index) {
    const char* equals = std::strchr(argv[index], '=');
    if (equals == nullptr) continue;
    std::ifstream in(equals + 1, std::ios::binary);
    if (!in) {
      g_printerr("cannot read %s\n", equals + 1);
      return 2;
    }
    auto* text = new std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    files[std::string(argv[index], static_cast<std::size_t>(equals - argv[index]))] =
        g_bytes_new_with_free_func(text->data(), text->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, text);
  }

  gtk_init(&argc, &argv);
  WebKitWebContext* context = orvik::bench::floor_context(argv[2]);
  webkit_web_context_register_uri_scheme(context, "floor", answer, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "floor");
  WebKitWebView* view = orvik::bench::show_floor_window(context);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  for (auto& [path, bytes] : files) g_bytes_unref(bytes);
  return 0;
}
