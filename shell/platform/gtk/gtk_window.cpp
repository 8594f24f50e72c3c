#include "platform/gtk/gtk_window.hpp"

#include "platform/gtk/gtk_application_icon.hpp"
#include "platform/gtk/gtk_compat.hpp"
#include "platform/toolkit_number.hpp"

namespace orvik::platform::gtk {
namespace {

void apply_spec(GtkWindow* window, const WindowSpec& spec) {
  gtk_window_set_title(window, spec.title.c_str());
  // Sizes and positions may come from pages: a number the toolkit cannot hold leaves its
  // setting at the toolkit's default rather than being cast.
  const auto width = checked_toolkit_size(spec.size.width);
  const auto height = checked_toolkit_size(spec.size.height);
  if (width && height) gtk_window_set_default_size(window, *width, *height);
  GdkGeometry hints{};
  int mask = 0;
  if (spec.min_width || spec.min_height) {
    hints.min_width = checked_toolkit_size(spec.min_width.value_or(0)).value_or(0);
    hints.min_height = checked_toolkit_size(spec.min_height.value_or(0)).value_or(0);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (spec.max_width || spec.max_height) {
    hints.max_width = checked_toolkit_size(spec.max_width.value_or(G_MAXSHORT)).value_or(G_MAXSHORT);
    hints.max_height = checked_toolkit_size(spec.max_height.value_or(G_MAXSHORT)).value_or(G_MAXSHORT);
    mask |= GDK_HINT_MAX_SIZE;
  }
  if (mask) gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(mask));
  gtk_window_set_resizable(window, spec.resizable);
  gtk_window_set_decorated(window, spec.decorations);
  gtk_window_set_keep_above(window, spec.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
  gtk_window_set_accept_focus(window, spec.focusable);
  if (spec.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (spec.position) {
    const auto x = checked_toolkit_int(spec.position->x);
    const auto y = checked_toolkit_int(spec.position->y);
    if (x && y) gtk_window_move(window, *x, *y);
  }
  if (spec.maximized) gtk_window_maximize(window);
  if (spec.fullscreen) gtk_window_fullscreen(window);
  if (spec.icon) {
    if (GdkPixbuf* pixbuf = pixbuf_from_rgba(*spec.icon)) {
      gtk_window_set_icon(window, pixbuf);
      g_object_unref(pixbuf);
    }
  }
}

// A bounded web view sits at its place above the filling one; an unbounded one fills.
void set_placement(GtkWidget* view, const std::optional<web::Rect>& bounds) {
  const GtkAlign align = bounds ? GTK_ALIGN_START : GTK_ALIGN_FILL;
  gtk_widget_set_halign(view, align);
  gtk_widget_set_valign(view, align);
  gtk_widget_set_margin_start(view, bounds ? checked_toolkit_int(bounds->position.x).value_or(0) : 0);
  gtk_widget_set_margin_top(view, bounds ? checked_toolkit_int(bounds->position.y).value_or(0) : 0);
  gtk_widget_set_size_request(view, bounds ? checked_toolkit_size(bounds->size.width).value_or(-1) : -1,
                              bounds ? checked_toolkit_size(bounds->size.height).value_or(-1) : -1);
}

}  // namespace

GtkWindowObject::GtkWindowObject(const UiThread& ui_thread, web::WindowId id, const WindowSpec& spec,
                                 WindowDelegate& delegate, std::function<void(web::WindowId)> gone)
    : Window(ui_thread, id, delegate),
      widget_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      overlay_(gtk_overlay_new()),
      column_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      gone_(std::move(gone)),
      inner_size_(spec.size) {
  // Held until the object goes, so that its signals can be disconnected even once destroyed.
  g_object_ref(widget_);
  apply_spec(GTK_WINDOW(widget_), spec);
  gtk_box_pack_end(GTK_BOX(column_), overlay_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget_), column_);
  g_signal_connect(widget_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(widget_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(widget_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(widget_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(widget_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(widget_, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
  g_signal_connect(overlay_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  if (spec.visible) {
    if (!spec.focus) gtk_window_set_focus_on_map(GTK_WINDOW(widget_), FALSE);
    gtk_widget_show_all(widget_);
  }
}

GtkWindowObject::~GtkWindowObject() {
  g_signal_handlers_disconnect_by_data(widget_, this);
  g_signal_handlers_disconnect_by_data(overlay_, this);
  g_object_unref(widget_);
}

void GtkWindowObject::attach(GtkWidget* view, const std::optional<web::Rect>& bounds) {
  if (!bounds && !gtk_bin_get_child(GTK_BIN(overlay_))) {
    gtk_container_add(GTK_CONTAINER(overlay_), view);
  } else {
    set_placement(view, bounds);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), view);
  }
}

void GtkWindowObject::place(GtkWidget* view, const std::optional<web::Rect>& bounds) {
  if (gtk_bin_get_child(GTK_BIN(overlay_)) == view) {
    if (!bounds) return;
    // The filling web view gets bounds: it moves above, to its place.
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(overlay_), view);
    set_placement(view, bounds);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), view);
    g_object_unref(view);
    return;
  }
  set_placement(view, bounds);
}

void GtkWindowObject::set_menu_bar(GtkWidget* bar) {
  if (menu_bar_ == bar) return;
  if (menu_bar_) gtk_container_remove(GTK_CONTAINER(column_), menu_bar_);
  menu_bar_ = bar;
  if (bar) gtk_box_pack_start(GTK_BOX(column_), bar, FALSE, FALSE, 0);
}

web::Size GtkWindowObject::do_inner_size() const {
  return inner_size_;
}

double GtkWindowObject::do_scale_factor() const {
  return gtk_widget_get_scale_factor(widget_);
}

void GtkWindowObject::do_destroy() {
  gtk_widget_destroy(widget_);
}

gboolean GtkWindowObject::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowObject*>(data)->report_close_request();
  return TRUE;  // the delegate decided; a window that closes was destroyed already
}

void GtkWindowObject::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  self->gone_(self->id());  // the object is gone after this
}

gboolean GtkWindowObject::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  int x = 0;
  int y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  const web::Position position{static_cast<double>(x), static_cast<double>(y)};
  if (self->outer_position_ != position) {
    self->outer_position_ = position;
    self->report(window_event::Moved{position});
  }
  return FALSE;
}

void GtkWindowObject::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  const web::Size size{static_cast<double>(allocation->width), static_cast<double>(allocation->height)};
  if (self->inner_size_ == size) return;
  self->inner_size_ = size;
  self->report(window_event::Resized{size});
}

gboolean GtkWindowObject::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowObject*>(data)->report(window_event::Focused{});
  return FALSE;
}

gboolean GtkWindowObject::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowObject*>(data)->report(window_event::Blurred{});
  return FALSE;
}

void GtkWindowObject::on_scale_factor(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  self->report(window_event::ScaleFactorChanged{self->do_scale_factor(), self->inner_size_});
}

}  // namespace orvik::platform::gtk
