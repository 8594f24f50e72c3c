#pragma once
// Resize edges for a window without decorations: a strip along the window's edges, catching input only,
// above its web views, that shows the edge's cursor and starts the toolkit's resize drag.

#include <gtk/gtk.h>

namespace orvik::platform::gtk {

class ResizeBorders {
 public:
  // Adds the strip to `overlay`, the window's content. The strip is active while the window is
  // resizable, undecorated and neither maximized nor full screen; with `top_edge_only` (the
  // undecorated-shadow option) only the top edge remains.
  ResizeBorders(GtkWindow* window, GtkOverlay* overlay, bool top_edge_only);
  ~ResizeBorders();
  ResizeBorders(const ResizeBorders&) = delete;
  ResizeBorders& operator=(const ResizeBorders&) = delete;

  void set_top_edge_only(bool top_edge_only);

 private:
  void refresh();
  void reshape(int width, int height);
  // The edge's cursor at (x, y) of the strip, on its native window.
  void show_cursor(GtkWidget* widget, GdkWindow* target, double x, double y) const;

  static void on_window_changed(GObject*, GParamSpec*, gpointer data);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data);
  static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data);
  static gboolean on_enter(GtkWidget*, GdkEventCrossing* event, gpointer data);
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer data);

  GtkWindow* window_;
  GtkWidget* strip_;
  bool top_edge_only_;
  bool maximized_ = false;
};

}  // namespace orvik::platform::gtk
