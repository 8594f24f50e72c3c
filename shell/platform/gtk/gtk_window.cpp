/*
 * Builds a window on GTK 3: a toplevel GtkWindow holding a vertical box, with an optional menu bar
 * packed above a GtkOverlay that hosts web views. The constructor applies the spec's creation-only
 * settings and its creation changes through do_apply, then connects toolkit signals whose static
 * handlers turn move, allocation, focus and scale events into reported window events. Later
 * changes arrive as WindowChange variants dispatched in do_apply. State the toolkit does not keep
 * is mirrored in fields that do_state reads back. Sizes are held in logical pixels and reported in
 * physical ones through physical().
 */
#include "platform/gtk/gtk_window.hpp"

#include "platform/gtk/gtk_application_icon.hpp"
#include "platform/gtk/gtk_compat.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"
#include "platform/rules/toolkit_number.hpp"
#include "support/overloaded.hpp"

namespace orvik::platform::gtk {
namespace {

// What a spec sets that no change does: the first size and the centring, made before the window
// is mapped.
void apply_creation_only(GtkWindow* window, const WindowSpec& spec) {
  // Sizes may come from pages: a number the toolkit cannot hold leaves its setting at the
  // toolkit's default rather than being cast.
  const auto width = checked_toolkit_size(spec.size.width);
  const auto height = checked_toolkit_size(spec.size.height);
  // Both sides must be representable; if either is out of range neither is set, so a half-valid
  // size never reaches the toolkit.
  if (width && height) gtk_window_set_default_size(window, *width, *height);
  // The toolkit applies this position policy when the window is first shown, which is why it
  // belongs to creation only.
  if (spec.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
}

// A bounded web view sits at its place above the filling one, exactly as large as its bounds
// whatever its content would like (the overlay asks on_child_position); an unbounded one fills.
constexpr const char* bounds_key = "orvik-webview-bounds";

// Every call first restores fill alignment. Without bounds it also drops the stored rectangle and
// the size request, so a web view that loses its bounds stretches over the overlay again.
void set_placement(GtkWidget* view, const std::optional<web::Rect>& bounds) {
  gtk_widget_set_halign(view, GTK_ALIGN_FILL);
  gtk_widget_set_valign(view, GTK_ALIGN_FILL);
  if (!bounds) {
    g_object_set_data(G_OBJECT(view), bounds_key, nullptr);
    gtk_widget_set_size_request(view, -1, -1);
    return;
  }
  // Bounds may come from pages: numbers the toolkit cannot hold leave the web view where it was.
  const auto x = checked_toolkit_int(bounds->position.x);
  const auto y = checked_toolkit_int(bounds->position.y);
  const auto width = checked_toolkit_size(bounds->size.width);
  const auto height = checked_toolkit_size(bounds->size.height);
  // Alignment has already been reset, but the earlier size request and rectangle stay. For
  // example, an x of 1e12 keeps the previous bounds in force.
  if (!x || !y || !width || !height) return;
  gtk_widget_set_size_request(view, *width, *height);
  // The rectangle belongs to the widget's data: its destroy notify frees it when it is replaced,
  // cleared, or the widget is finalized. on_child_position reads it back.
  g_object_set_data_full(G_OBJECT(view), bounds_key, new GdkRectangle{*x, *y, *width, *height},
                         [](gpointer data) { delete static_cast<GdkRectangle*>(data); });
}

// Connected with no user data, since it needs only the child's own stored rectangle and never the
// window object.
gboolean on_child_position(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer) {
  const auto* area = static_cast<const GdkRectangle*>(g_object_get_data(G_OBJECT(child), bounds_key));
  // No rectangle: FALSE lets the overlay place the child by its alignment, which fills the
  // overlay.
  if (!area) return FALSE;
  *allocation = *area;
  return TRUE;
}

// Maps to the CSS cursor names gdk_cursor_new_from_name looks up. Both default_ and arrow give
// "default", and hand gives "pointer"; the trailing return covers values outside the enumeration.
const char* cursor_name(CursorIcon icon) {
  switch (icon) {
    case CursorIcon::default_: return "default";
    case CursorIcon::crosshair: return "crosshair";
    case CursorIcon::hand: return "pointer";
    case CursorIcon::arrow: return "default";
    case CursorIcon::move: return "move";
    case CursorIcon::text: return "text";
    case CursorIcon::wait: return "wait";
    case CursorIcon::help: return "help";
    case CursorIcon::progress: return "progress";
    case CursorIcon::not_allowed: return "not-allowed";
    case CursorIcon::context_menu: return "context-menu";
    case CursorIcon::cell: return "cell";
    case CursorIcon::vertical_text: return "vertical-text";
    case CursorIcon::alias: return "alias";
    case CursorIcon::copy: return "copy";
    case CursorIcon::no_drop: return "no-drop";
    case CursorIcon::grab: return "grab";
    case CursorIcon::grabbing: return "grabbing";
    case CursorIcon::all_scroll: return "all-scroll";
    case CursorIcon::zoom_in: return "zoom-in";
    case CursorIcon::zoom_out: return "zoom-out";
    case CursorIcon::e_resize: return "e-resize";
    case CursorIcon::n_resize: return "n-resize";
    case CursorIcon::ne_resize: return "ne-resize";
    case CursorIcon::nw_resize: return "nw-resize";
    case CursorIcon::s_resize: return "s-resize";
    case CursorIcon::se_resize: return "se-resize";
    case CursorIcon::sw_resize: return "sw-resize";
    case CursorIcon::w_resize: return "w-resize";
    case CursorIcon::ew_resize: return "ew-resize";
    case CursorIcon::ns_resize: return "ns-resize";
    case CursorIcon::nesw_resize: return "nesw-resize";
    case CursorIcon::nwse_resize: return "nwse-resize";
    case CursorIcon::col_resize: return "col-resize";
    case CursorIcon::row_resize: return "row-resize";
  }
  return "default";
}

// The trailing return covers values outside the enumeration with the south-east corner.
GdkWindowEdge edge_of(ResizeDirection direction) {
  switch (direction) {
    case ResizeDirection::east: return GDK_WINDOW_EDGE_EAST;
    case ResizeDirection::north: return GDK_WINDOW_EDGE_NORTH;
    case ResizeDirection::north_east: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeDirection::north_west: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeDirection::south: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeDirection::south_east: return GDK_WINDOW_EDGE_SOUTH_EAST;
    case ResizeDirection::south_west: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeDirection::west: return GDK_WINDOW_EDGE_WEST;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

GdkDevice* pointer_device(GtkWidget* widget) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  // A display without a default seat gives nullptr, and callers then do nothing.
  return seat ? gdk_seat_get_pointer(seat) : nullptr;
}

// Starts a system move or resize loop from where the pointer is, with its first button.
template <class Begin>
void begin_pointer_loop(GtkWidget* widget, Begin begin) {
  GdkDevice* pointer = pointer_device(widget);
  if (!pointer) return;
  int x = 0;
  int y = 0;
  // The position is in screen coordinates, which is what the toolkit's move and resize drags
  // expect as their starting point.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  begin(x, y);
}

// Converts without scaling, so the result stays in the toolkit's logical pixels.
web::Rect rect_of(const GdkRectangle& area) {
  return {{static_cast<double>(area.x), static_cast<double>(area.y)},
          {static_cast<double>(area.width), static_cast<double>(area.height)}};
}

}  // namespace

GtkWindowObject::GtkWindowObject(const UiThread& ui_thread, web::WindowId id, const WindowSpec& spec,
                                 WindowDelegate& delegate, std::function<void(web::WindowId)> gone)
    : Window(ui_thread, id, delegate),
      widget_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      overlay_(gtk_overlay_new()),
      column_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      gone_(std::move(gone)),
      inner_size_(spec.size),
      requested_theme_(spec.theme) {
  // Held until the object goes, so that its signals can be disconnected even once destroyed.
  g_object_ref(widget_);
  apply_creation_only(GTK_WINDOW(widget_), spec);
  // These run before any signal is connected, so no handler reports an event for settings made at
  // creation.
  for (const WindowChange& change : creation_changes(spec)) do_apply(change);
  // pack_end keeps the overlay below a menu bar that set_menu_bar later adds with pack_start.
  gtk_box_pack_end(GTK_BOX(column_), overlay_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget_), column_);
  g_signal_connect(widget_, "delete-event", G_CALLBACK(on_delete_event), this);
  g_signal_connect(widget_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(widget_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(widget_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(widget_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(widget_, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
  g_signal_connect(overlay_, "size-allocate", G_CALLBACK(on_size_allocate), this);
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(on_child_position), nullptr);
  // Created only once the overlay is in the window, since it works on both the window and the
  // overlay.
  resize_borders_ = std::make_unique<ResizeBorders>(GTK_WINDOW(widget_), GTK_OVERLAY(overlay_), spec.shadow);
  // Applies the effective theme without reporting it.
  follow_theme(false);
  // Only a window that follows the system hears the desktop's changes.
  if (!requested_theme_) {
    theme_subscription_ = DesktopThemeWatch::instance().subscribe([this] { follow_theme(true); });
  }
  if (spec.visible) {
    // With focus declined, the window is mapped without taking focus. show_all also shows the menu
    // bar and web views packed so far.
    if (!spec.focus) gtk_window_set_focus_on_map(GTK_WINDOW(widget_), FALSE);
    gtk_widget_show_all(widget_);
  }
}

GtkWindowObject::~GtkWindowObject() {
  // The idle source holds this as its data, so it is removed before anything else; otherwise
  // on_relayout could run on a freed object.
  if (relayout_source_) g_source_remove(relayout_source_);
  if (background_) g_object_unref(background_);
  if (theme_subscription_) DesktopThemeWatch::instance().unsubscribe(theme_subscription_);
  resize_borders_.reset();
  // Handlers were connected with this as data. The extra reference taken in the constructor keeps
  // widget_ valid here even after on_destroy has run.
  g_signal_handlers_disconnect_by_data(widget_, this);
  g_signal_handlers_disconnect_by_data(overlay_, this);
  g_object_unref(widget_);
}

void GtkWindowObject::attach(GtkWidget* view, const std::optional<web::Rect>& bounds) {
  // Only the first web view without bounds becomes the overlay's main child, sized by the overlay.
  // A bounded view, or an unbounded one once a main child exists, becomes an overlay child. An
  // unbounded overlay child has no stored rectangle, so it fills above the main child.
  if (!bounds && !gtk_bin_get_child(GTK_BIN(overlay_))) {
    gtk_container_add(GTK_CONTAINER(overlay_), view);
  } else {
    set_placement(view, bounds);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), view);
  }
}

void GtkWindowObject::place(GtkWidget* view, const std::optional<web::Rect>& bounds) {
  // A call made while on_size_allocate reports a resize would have its queued resize forgotten, so
  // one idle relayout is scheduled; the source check keeps it to one.
  if (allocating_ && !relayout_source_) relayout_source_ = g_idle_add(on_relayout, this);
  if (gtk_bin_get_child(GTK_BIN(overlay_)) == view) {
    // The main child without bounds already fills: nothing to change.
    if (!bounds) return;
    // The filling web view gets bounds: it moves above, to its place.
    g_object_ref(view);
    gtk_container_remove(GTK_CONTAINER(overlay_), view);
    set_placement(view, bounds);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), view);
    g_object_unref(view);
    return;
  }
  // An overlay child stays one even when its bounds are cleared: it then fills the overlay above
  // the main child.
  set_placement(view, bounds);
}

void GtkWindowObject::set_menu_bar(GtkWidget* bar) {
  // The same bar is left in place rather than removed and packed again.
  if (menu_bar_ == bar) return;
  if (menu_bar_) gtk_container_remove(GTK_CONTAINER(column_), menu_bar_);
  menu_bar_ = bar;
  if (bar) gtk_box_pack_start(GTK_BOX(column_), bar, FALSE, FALSE, 0);
}

web::Size GtkWindowObject::do_inner_size() const {
  // For example, an overlay of 800 by 600 logical pixels at scale 2 answers 1600 by 1200.
  return physical(inner_size_);
}

double GtkWindowObject::do_scale_factor() const {
  // The toolkit's scale factor is an integer; it is widened to double.
  return gtk_widget_get_scale_factor(widget_);
}

// Sizes here are logical. Positions and the outer frame are read only for Placement::read on a
// realized window; otherwise the outer size equals the inner one and the position is left at its
// default.
WindowState GtkWindowObject::do_state(Placement placement) const {
  GtkWindow* window = native();
  WindowState state;
  if (const char* title = gtk_window_get_title(window)) state.title = title;
  state.theme = theme_;
  state.scale_factor = do_scale_factor();
  state.inner.size = inner_size_;
  state.outer.size = inner_size_;
  GdkWindow* native_window = gtk_widget_get_window(widget_);
  GdkWindowState flags{};
  // Before realization the flags stay empty, so fullscreen and minimized read false.
  if (native_window) flags = gdk_window_get_state(native_window);
  if (native_window && placement == Placement::read) {
    int x = 0;
    int y = 0;
    // The client area is the overlay's: a frame drawn by the toolkit itself lies outside it.
    if (GdkWindow* content = gtk_widget_get_window(overlay_)) {
      gdk_window_get_origin(content, &x, &y);
      GtkAllocation allocation{};
      gtk_widget_get_allocation(overlay_, &allocation);
      // A windowless overlay shares its parent's GdkWindow, so its allocation offset is added. For
      // example, an origin of (100, 50) with the overlay at y 24 under a menu bar gives an inner
      // position of (100, 74).
      if (!gtk_widget_get_has_window(overlay_)) {
        x += allocation.x;
        y += allocation.y;
      }
    }
    state.inner.position = {static_cast<double>(x), static_cast<double>(y)};
    GdkRectangle frame{};
    gdk_window_get_frame_extents(native_window, &frame);
    state.outer = rect_of(frame);
  }
  state.fullscreen = (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  state.minimized = (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
  state.maximized = gtk_window_is_maximized(window) != FALSE;
  state.focused = gtk_window_is_active(window) != FALSE;
  state.decorated = gtk_window_get_decorated(window) != FALSE;
  state.resizable = gtk_window_get_resizable(window) != FALSE;
  // These four come from fields because set_flag only stores them.
  state.maximizable = maximizable_;
  state.minimizable = minimizable_;
  state.closable = gtk_window_get_deletable(window) != FALSE;
  state.visible = gtk_widget_get_visible(widget_) != FALSE;
  state.enabled = enabled_;
  state.always_on_top = always_on_top_;
  return state;
}

void GtkWindowObject::set_flag(WindowFlag flag, bool on) {
  GtkWindow* window = native();
  switch (flag) {
    case WindowFlag::resizable: gtk_window_set_resizable(window, on); break;
    // Only stored, for do_state to report; nothing here changes the window.
    case WindowFlag::maximizable: maximizable_ = on; break;
    case WindowFlag::minimizable: minimizable_ = on; break;
    case WindowFlag::closable: gtk_window_set_deletable(window, on); break;
    case WindowFlag::decorations: gtk_window_set_decorated(window, on); break;
    case WindowFlag::always_on_top:
      always_on_top_ = on;
      gtk_window_set_keep_above(window, on);
      break;
    case WindowFlag::always_on_bottom: gtk_window_set_keep_below(window, on); break;
    case WindowFlag::fullscreen:
    // Both fullscreen kinds take the same toolkit call.
    case WindowFlag::simple_fullscreen:
      if (on) {
        gtk_window_fullscreen(window);
      } else {
        gtk_window_unfullscreen(window);
      }
      break;
    case WindowFlag::focusable: gtk_window_set_accept_focus(window, on); break;
    case WindowFlag::skip_taskbar: gtk_window_set_skip_taskbar_hint(window, on); break;
    case WindowFlag::cursor_grab: {
      GdkWindow* native_window = gtk_widget_get_window(widget_);
      GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget_));
      // Grabbing needs a realized window and a seat; without them the flag has no effect.
      if (!native_window || !seat) break;
      if (on) {
        // owner_events TRUE keeps delivering pointer events to this application's own windows
        // while grabbed.
        gdk_seat_grab(seat, native_window, GDK_SEAT_CAPABILITY_POINTER, TRUE, nullptr, nullptr, nullptr, nullptr);
      } else {
        gdk_seat_ungrab(seat);
      }
      break;
    }
    case WindowFlag::cursor_visible:
      cursor_visible_ = on;
      apply_cursor();
      break;
    case WindowFlag::ignore_cursor_events:
      if (GdkWindow* native_window = gtk_widget_get_window(widget_)) {
        // An empty input shape makes the window take no pointer input; passing nullptr removes the
        // shape, so input is accepted everywhere again.
        cairo_region_t* empty = on ? cairo_region_create() : nullptr;
        gdk_window_input_shape_combine_region(native_window, empty, 0, 0);
        if (empty) cairo_region_destroy(empty);
      }
      break;
    case WindowFlag::visible_on_all_workspaces:
      if (on) {
        gtk_window_stick(window);
      } else {
        gtk_window_unstick(window);
      }
      break;
    case WindowFlag::enabled:
      enabled_ = on;
      // Only the overlay loses sensitivity, so the menu bar in column_ stays usable.
      gtk_widget_set_sensitive(overlay_, on);
      break;
    case WindowFlag::visible:
      if (on) {
        gtk_widget_show_all(widget_);
      } else {
        gtk_widget_hide(widget_);
      }
      break;
    case WindowFlag::maximized:
      if (on) {
        gtk_window_maximize(window);
      } else {
        gtk_window_unmaximize(window);
      }
      break;
    case WindowFlag::minimized:
      if (on) {
        gtk_window_iconify(window);
      } else {
        gtk_window_deiconify(window);
      }
      break;
    // The shadow itself is the window manager's; what it changes here is the resize border of
    // an undecorated window, which keeps only its top edge while the shadow is on.
    case WindowFlag::shadow: resize_borders_->set_top_edge_only(on); break;
    // No equivalent on this desktop: nothing keeps a window out of screen captures.
    case WindowFlag::content_protected: break;
  }
}

void GtkWindowObject::apply_size_hints() {
  // Rebuilt from both stored limits each time, so setting one keeps the other. An unrepresentable
  // minimum falls to 0 and a maximum to G_MAXSHORT. For example, a max of 1e10 by 600 gives
  // max_width G_MAXSHORT and max_height 600.
  GdkGeometry hints{};
  int mask = 0;
  if (min_size_) {
    hints.min_width = checked_toolkit_size(min_size_->width).value_or(0);
    hints.min_height = checked_toolkit_size(min_size_->height).value_or(0);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_) {
    hints.max_width = checked_toolkit_size(max_size_->width).value_or(G_MAXSHORT);
    hints.max_height = checked_toolkit_size(max_size_->height).value_or(G_MAXSHORT);
    mask |= GDK_HINT_MAX_SIZE;
  }
  // With no limit stored the mask is zero and nullptr geometry is passed.
  gtk_window_set_geometry_hints(native(), nullptr, mask ? &hints : nullptr, static_cast<GdkWindowHints>(mask));
}

void GtkWindowObject::apply_cursor() {
  GdkWindow* native_window = gtk_widget_get_window(widget_);
  // Before realization there is no GdkWindow; the chosen icon is only stored.
  if (!native_window) return;
  GdkDisplay* display = gtk_widget_get_display(widget_);
  // A hidden cursor uses the CSS name "none".
  GdkCursor* cursor = gdk_cursor_new_from_name(display, cursor_visible_ ? cursor_name(cursor_icon_) : "none");
  gdk_window_set_cursor(native_window, cursor);
  // The GdkWindow holds its own reference, so ours is dropped.
  if (cursor) g_object_unref(cursor);
}

void GtkWindowObject::do_apply(const WindowChange& change) {
  GtkWindow* window = native();
  std::visit(
      Overloaded{
          [&](const window_change::Flag& setting) { set_flag(setting.flag, setting.on); },
          [&](const window_change::Title& title) { gtk_window_set_title(window, title.title.c_str()); },
          [&](const window_change::Center&) {
            GdkWindow* native_window = gtk_widget_get_window(widget_);
            GdkDisplay* display = gtk_widget_get_display(widget_);
            // Uses the window's monitor once realized, else the primary one, which may be absent.
            GdkMonitor* monitor = native_window ? gdk_display_get_monitor_at_window(display, native_window)
                                                : gdk_display_get_primary_monitor(display);
            if (!monitor) return;
            GdkRectangle area{};
            gdk_monitor_get_workarea(monitor, &area);
            int width = 0;
            int height = 0;
            gtk_window_get_size(window, &width, &height);
            // Centres the current size on the monitor's work area with integer halves. For
            // example, x 0, width 1920 and a window 800 wide give x 560.
            gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
          },
          [&](const window_change::RequestAttention& attention) {
            // Any kind of request sets the urgency hint; an empty one clears it.
            gtk_window_set_urgency_hint(window, attention.kind.has_value());
          },
          [&](const window_change::Focus&) { gtk_window_present(window); },
          [&](const window_change::Size& size) {
            // Sizes and positions may come from pages: a number the toolkit cannot hold leaves
            // the window as it is rather than being cast.
            const auto width = checked_toolkit_size(size.size.width);
            const auto height = checked_toolkit_size(size.size.height);
            // Zero or negative sizes are rejected as well as unrepresentable ones.
            if (width && height && *width > 0 && *height > 0) gtk_window_resize(window, *width, *height);
          },
          [&](const window_change::MinSize& min) {
            min_size_ = min.size;
            apply_size_hints();
          },
          [&](const window_change::MaxSize& max) {
            max_size_ = max.size;
            apply_size_hints();
          },
          [&](const window_change::Position& position) {
            const auto x = checked_toolkit_int(position.position.x);
            const auto y = checked_toolkit_int(position.position.y);
            if (x && y) gtk_window_move(window, *x, *y);
          },
          [&](const window_change::CursorIconChange& icon) {
            cursor_icon_ = icon.icon;
            apply_cursor();
          },
          [&](const window_change::CursorPosition& cursor) {
            GdkWindow* content = gtk_widget_get_window(overlay_);
            GdkDevice* pointer = pointer_device(widget_);
            const auto x = checked_toolkit_int(cursor.position.x);
            const auto y = checked_toolkit_int(cursor.position.y);
            // The target is relative to the overlay's GdkWindow, so nothing happens until it is
            // realized.
            if (!content || !pointer || !x || !y) return;
            int origin_x = 0;
            int origin_y = 0;
            gdk_window_get_origin(content, &origin_x, &origin_y);
            gdk_device_warp(pointer, gtk_widget_get_screen(widget_), origin_x + *x, origin_y + *y);
          },
          [&](const window_change::StartDragging&) {
            begin_pointer_loop(widget_, [window](int x, int y) {
              gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
            });
          },
          [&](const window_change::StartResizeDragging& resize) {
            const GdkWindowEdge edge = edge_of(resize.direction);
            begin_pointer_loop(widget_, [window, edge](int x, int y) {
              gtk_window_begin_resize_drag(window, edge, 1, x, y, GDK_CURRENT_TIME);
            });
          },
          [](const window_change::BadgeCount& badge) { LauncherEntry::instance().set_count(badge.count); },
          [](const window_change::ProgressBar& progress) {
            const bool shown = progress.status != ProgressStatus::none;
            LauncherEntry::instance().set_progress(
                shown ? std::optional<double>(static_cast<double>(progress.progress.value_or(0)) / 100.0) : std::nullopt);
          },
          [&](const window_change::Icon& icon) {
            // An image that yields no pixbuf is ignored; the window keeps its own reference to the
            // pixbuf it is given.
            if (GdkPixbuf* pixbuf = pixbuf_from_rgba(icon.image)) {
              gtk_window_set_icon(window, pixbuf);
              g_object_unref(pixbuf);
            }
          },
          [&](const window_change::BackgroundColor& color) { set_background(color.color); },
          [&](const window_change::ThemeChange& theme) { request_theme(theme.theme); },
          // No equivalent on this desktop: taken, and nothing changes.
          [](const window_change::OverlayIcon&) {},
          [](const window_change::TitleBarStyle&) {},
      },
      change);
}

void GtkWindowObject::set_background(const std::optional<Rgba>& color) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget_);
  // The previous provider is always removed first, so nullopt clears the colour and a new colour
  // never stacks on an old one.
  if (background_) {
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(background_));
    g_object_unref(background_);
    background_ = nullptr;
  }
  if (!color) return;
  // Alpha is scaled to 0..1. For example, red 255, green 0, blue 0 and alpha 128 give
  // "rgba(255,0,0,0.501961)".
  const std::string css = "window { background-color: rgba(" + std::to_string(color->red) + "," +
                          std::to_string(color->green) + "," + std::to_string(color->blue) + "," +
                          std::to_string(color->alpha / 255.0) + "); }";
  background_ = gtk_css_provider_new();
  gtk_css_provider_load_from_data(background_, css.c_str(), -1, nullptr);
  // Added to the window widget's own style context at application priority, above the theme's
  // rules for it.
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(background_), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void GtkWindowObject::request_theme(std::optional<Theme> theme) {
  // An explicit request is evaluated at once; only a window that follows the system hears the
  // desktop's changes.
  requested_theme_ = theme;
  // The subscription is kept in step with the request: an explicit theme drops it, and following
  // the system takes one if none is held.
  if (requested_theme_ && theme_subscription_) {
    DesktopThemeWatch::instance().unsubscribe(theme_subscription_);
    theme_subscription_ = 0;
  } else if (!requested_theme_ && !theme_subscription_) {
    theme_subscription_ = DesktopThemeWatch::instance().subscribe([this] { follow_theme(true); });
  }
  // Reports only if the effective theme differs from the stored one.
  follow_theme(true);
}

void GtkWindowObject::do_destroy() {
  // Destruction emits the destroy signal, so on_destroy and gone_ run from inside this call.
  gtk_widget_destroy(widget_);
}

gboolean GtkWindowObject::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<GtkWindowObject*>(data)->report_close_request();
  // TRUE stops the toolkit's default handling, which would destroy the window.
  return TRUE;  // the delegate decided; a window that closes was destroyed already
}

void GtkWindowObject::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  self->gone_(self->id());  // the object is gone after this
}

void GtkWindowObject::follow_theme(bool report_change) {
  const auto& watch = DesktopThemeWatch::instance();
  // Combines the window's request, the application's theme and the desktop's reading into one
  // effective theme.
  const Theme theme = desktop_effective_theme({requested_theme_, watch.app_theme()}, watch.reading());
  // At creation (report_change false) the theme is always stored and applied, even when equal.
  if (report_change && theme == theme_) return;
  theme_ = theme;
  // Applying cannot fail visibly; the theme is stored and reported whatever the toolkit makes of it.
  apply_theme(widget_, theme);
  if (report_change) report(window_event::ThemeChanged{theme});
}

// Reports are in physical pixels: the toolkit's logical pixels times the window's scale factor
// (before the window is realized, the toolkit answers the first monitor's).
web::Size GtkWindowObject::physical(web::Size logical) const {
  const double scale = gtk_widget_get_scale_factor(widget_);
  // For example, 800 by 600 logical at scale 2 gives 1600 by 1200.
  return {logical.width * scale, logical.height * scale};
}

gboolean GtkWindowObject::on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  // The frame's top-left corner on the screen (the toolkit's answer with the default gravity).
  int x = 0;
  int y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  const double scale = gtk_widget_get_scale_factor(widget);
  const web::Position position{x * scale, y * scale};
  // outer_position_ starts empty, so the first configure always reports; later ones report only
  // actual moves.
  if (self->outer_position_ != position) {
    self->outer_position_ = position;
    self->report(window_event::Moved{position});
  }
  // FALSE lets the toolkit's own configure handling run.
  return FALSE;
}

void GtkWindowObject::on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  const web::Size size{static_cast<double>(allocation->width), static_cast<double>(allocation->height)};
  // This is the overlay's allocation, in logical pixels; an unchanged size reports nothing.
  if (self->inner_size_ == size) return;
  self->inner_size_ = size;
  // The flag brackets the report so that place() called from its handlers schedules on_relayout.
  self->allocating_ = true;
  self->report(window_event::Resized{self->physical(size)});
  self->allocating_ = false;
}

gboolean GtkWindowObject::on_relayout(gpointer data) {
  auto* self = static_cast<GtkWindowObject*>(data);
  // Cleared first so a later place() can schedule a new relayout; the source runs once.
  self->relayout_source_ = 0;
  gtk_widget_queue_resize(self->overlay_);
  return G_SOURCE_REMOVE;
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
  GtkAllocation allocation;
  gtk_widget_get_allocation(self->overlay_, &allocation);
  // The overlay's allocation is read afresh, and the event carries the new scale and physical size
  // even when the logical size is unchanged.
  self->inner_size_ = {static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
  self->report(window_event::ScaleFactorChanged{self->do_scale_factor(), self->physical(self->inner_size_)});
}

}  // namespace orvik::platform::gtk
