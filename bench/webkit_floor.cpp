// The floor for the start-up benchmark: the least a WebKitGTK program does to show one window on
// a page (same size, same data-folder layout, console on standard output so the harness sees
// the page's load message).
#include "floor_window.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    g_printerr("usage: %s URL DATA_DIR\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebView* view = orvik::bench::show_floor_window(orvik::bench::floor_context(argv[2]));
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  return 0;
}
