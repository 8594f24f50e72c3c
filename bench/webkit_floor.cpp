// The floor for the start-up benchmark: the least a WebKitGTK program does to show one window on
// a page (same size, same data-folder layout, console on standard output so the harness sees
// the page's load message).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    g_printerr("usage: %s URL DATA_DIR\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", argv[2], "base-cache-directory", argv[2], nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, argv[1]);
  gtk_main();
  return 0;
}
