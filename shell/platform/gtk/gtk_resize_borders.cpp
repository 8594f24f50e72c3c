/*
 * Keeps an invisible, input-only strip above the window's content so an undecorated window can
 * still be resized from its edges. The constructor adds the strip to the overlay, connects its
 * handlers and calls refresh once. refresh shows or hides the strip as the window's resizable,
 * decorated and maximized or full-screen state changes. Each new size, or a change of
 * top_edge_only_, makes reshape cut the input region down to the border band. Pointer motion and
 * entry pick the edge's cursor, and a primary press starts the toolkit's resize drag; these
 * handlers and reshape all go through the same FrameMetrics, so the cursor and the drag match the
 * band that takes input.
 */
#include "platform/gtk/gtk_resize_borders.hpp"

#include <optional>

#include "platform/rules/resize_borders.hpp"

namespace orvik::platform::gtk {
namespace {

// In the toolkit's logical pixels: the standard frame at 96 dots per inch.
FrameMetrics logical_frame() {
  return sizing_frame_metrics(96);
}

// The toolkit edge for a resize drag; nullopt for a transparent hit, so the caller leaves that
// press to the page.
std::optional<GdkWindowEdge> edge_of(BorderHit hit) {
  switch (hit) {
    case BorderHit::left: return GDK_WINDOW_EDGE_WEST;
    case BorderHit::right: return GDK_WINDOW_EDGE_EAST;
    case BorderHit::top: return GDK_WINDOW_EDGE_NORTH;
    case BorderHit::top_left: return GDK_WINDOW_EDGE_NORTH_WEST;
    case BorderHit::top_right: return GDK_WINDOW_EDGE_NORTH_EAST;
    case BorderHit::bottom: return GDK_WINDOW_EDGE_SOUTH;
    case BorderHit::bottom_left: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case BorderHit::bottom_right: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case BorderHit::transparent: break;
  }
  return std::nullopt;
}

// CSS cursor names for each edge; nullptr for a transparent hit, which makes show_cursor clear the
// window's own cursor.
const char* cursor_name(BorderHit hit) {
  switch (hit) {
    case BorderHit::left: return "w-resize";
    case BorderHit::right: return "e-resize";
    case BorderHit::top: return "n-resize";
    case BorderHit::top_left: return "nw-resize";
    case BorderHit::top_right: return "ne-resize";
    case BorderHit::bottom: return "s-resize";
    case BorderHit::bottom_left: return "sw-resize";
    case BorderHit::bottom_right: return "se-resize";
    case BorderHit::transparent: break;
  }
  return nullptr;
}

}  // namespace

ResizeBorders::ResizeBorders(GtkWindow* window, GtkOverlay* overlay, bool top_edge_only)
    : window_(window), strip_(gtk_event_box_new()), top_edge_only_(top_edge_only) {
  // A window of its own above the web views (it draws nothing): its input shape is the strip, and
  // the overlay's window around it lets every other event through to the page.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(strip_), TRUE);
  gtk_widget_add_events(strip_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK);
  // Keeps show_all on a parent from showing the strip, so refresh alone decides whether it is
  // visible.
  gtk_widget_set_no_show_all(strip_, TRUE);
  // A reference of its own, released in the destructor, keeps strip_ a valid pointer for as long
  // as this object lives.
  g_object_ref(strip_);
  gtk_overlay_add_overlay(overlay, strip_);
  gtk_overlay_set_overlay_pass_through(overlay, strip_, TRUE);
  g_signal_connect(strip_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  g_signal_connect(strip_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(strip_, "enter-notify-event", G_CALLBACK(on_enter), this);
  g_signal_connect(strip_, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(window_, "notify::decorated", G_CALLBACK(on_window_changed), this);
  g_signal_connect(window_, "notify::resizable", G_CALLBACK(on_window_changed), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  // The signals only report later changes, so the window's present state is applied once here.
  refresh();
}

ResizeBorders::~ResizeBorders() {
  // Every handler was connected with this as its data; removing them stops the window and the
  // strip from calling into a destroyed object.
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(strip_, this);
  g_object_unref(strip_);
}

void ResizeBorders::set_top_edge_only(bool top_edge_only) {
  top_edge_only_ = top_edge_only;
  GtkAllocation allocation;
  gtk_widget_get_allocation(strip_, &allocation);
  // Only the mode changed and no size-allocate follows, so the region is cut again at the current
  // size.
  reshape(allocation.width, allocation.height);
}

void ResizeBorders::refresh() {
  // Maximized and full screen both count through maximized_; a decorated window leaves resizing to
  // its own frame.
  const bool active = gtk_window_get_resizable(window_) && !gtk_window_get_decorated(window_) && !maximized_;
  gtk_widget_set_visible(strip_, active);
}

void ResizeBorders::reshape(int width, int height) {
  // The input region is the outer rectangle minus the hole, when there is one; a pointer over the
  // hole falls through to the page.
  const auto shape = border_shape(width, height, logical_frame(), top_edge_only_);
  const cairo_rectangle_int_t outer{shape.outer.x, shape.outer.y, shape.outer.width, shape.outer.height};
  cairo_region_t* region = cairo_region_create_rectangle(&outer);
  if (shape.hole) {
    const cairo_rectangle_int_t hole{shape.hole->x, shape.hole->y, shape.hole->width, shape.hole->height};
    cairo_region_subtract_rectangle(region, &hole);
  }
  gtk_widget_input_shape_combine_region(strip_, region);
  cairo_region_destroy(region);
}

void ResizeBorders::on_window_changed(GObject*, GParamSpec*, gpointer data) {
  static_cast<ResizeBorders*>(data)->refresh();
}

gboolean ResizeBorders::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<ResizeBorders*>(data);
  // Either flag sets maximized_: a window that is still full screen after it stops being maximized
  // keeps the strip hidden.
  self->maximized_ = (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
  self->refresh();
  // FALSE lets other handlers of the window see the state change as well.
  return FALSE;
}

void ResizeBorders::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  static_cast<ResizeBorders*>(data)->reshape(allocation->width, allocation->height);
}

void ResizeBorders::show_cursor(GtkWidget* widget, GdkWindow* target, double x, double y) const {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // The hit is measured against the current allocation with the same metrics and mode as reshape,
  // so the cursor matches the region that takes input.
  const auto hit = border_hit(allocation.width, allocation.height, static_cast<int>(x), static_cast<int>(y),
                              logical_frame(), top_edge_only_, true);
  const char* name = cursor_name(hit);
  GdkCursor* cursor = name ? gdk_cursor_new_from_name(gdk_window_get_display(target), name) : nullptr;
  // With a null cursor the native window falls back to its parent's cursor, so leaving an edge
  // restores the ordinary pointer.
  gdk_window_set_cursor(target, cursor);
  // The window holds its own reference to the cursor, so this one is released at once.
  if (cursor) g_object_unref(cursor);
}

gboolean ResizeBorders::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  static_cast<ResizeBorders*>(data)->show_cursor(widget, event->window, event->x, event->y);
  return FALSE;
}

// The edges may have changed shape since the pointer last was on them: the cursor is chosen
// again as it enters, not only when it moves.
gboolean ResizeBorders::on_enter(GtkWidget* widget, GdkEventCrossing* event, gpointer data) {
  static_cast<ResizeBorders*>(data)->show_cursor(widget, event->window, event->x, event->y);
  return FALSE;
}

gboolean ResizeBorders::on_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ResizeBorders*>(data);
  // Only a single primary press starts a drag: other buttons, and the double- and triple-click
  // events that follow a press, go on to others.
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  const auto edge = edge_of(border_hit(allocation.width, allocation.height, static_cast<int>(event->x),
                                       static_cast<int>(event->y), logical_frame(), self->top_edge_only_, true));
  // Over the transparent part the press is not consumed.
  if (!edge) return FALSE;
  // The drag starts from the press's screen coordinates and its timestamp, with the same button
  // that was pressed.
  gtk_window_begin_resize_drag(self->window_, *edge, static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  // TRUE consumes the press so nothing beneath starts its own action.
  return TRUE;
}

}  // namespace orvik::platform::gtk
