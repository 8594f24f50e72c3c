// A small program of the engine tests that other windows can take files from: a window titled
// "Drag Source" that offers the files named on its command line as a file list when the user
// drags from anywhere in it. The test drives the drag with the X test extension.
//
//   orvik-engine-drag-source FILE…
//
// Writes "DRAG-SOURCE ready" once its window is shown and "DRAG-SOURCE end" when a drag ends.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> file_uris;

void on_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer) {
  std::vector<gchar*> uris;
  for (auto& uri : file_uris) uris.push_back(uri.data());
  uris.push_back(nullptr);
  gtk_selection_data_set_uris(selection, uris.data());
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) {
  std::printf("DRAG-SOURCE end\n");
  std::fflush(stdout);
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer) {
  std::printf("DRAG-SOURCE ready\n");
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(argv[i], nullptr, &error);
    if (!uri) {
      std::fprintf(stderr, "not an absolute path: %s\n", argv[i]);
      g_clear_error(&error);
      return 2;
    }
    file_uris.emplace_back(uri);
    g_free(uri);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Drag Source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &entry, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
