#pragma once
// A window as a GtkWindow holding a menu bar (when it has one) above a GtkOverlay: the first web view without bounds fills it and
// follows its size, every other web view sits at its own bounds above it.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <memory>

#include "platform/gtk/gtk_resize_borders.hpp"
#include "platform/gtk/gtk_theme.hpp"
#include "platform/window.hpp"

namespace orvik::platform::gtk {

class GtkWindowObject final : public Window {
 public:
  // `gone` runs when the native window is destroyed, from its destroy signal.
  GtkWindowObject(const UiThread& ui_thread, web::WindowId id, const WindowSpec& spec, WindowDelegate& delegate,
                  std::function<void(web::WindowId)> gone);
  ~GtkWindowObject() override;

  GtkWindow* native() const { return GTK_WINDOW(widget_); }
  // Puts a web view's widget in the window; see place().
  void attach(GtkWidget* view, const std::optional<web::Rect>& bounds);
  // Moves a web view's widget to `bounds`; none: it fills the window (the first such one does;
  // a later one fills it too, above the others).
  void place(GtkWidget* view, const std::optional<web::Rect>& bounds);
  // Puts `bar` above the web views, in place of the bar there was; nullptr: none.
  void set_menu_bar(GtkWidget* bar);

 private:
  web::Size do_inner_size() const override;
  double do_scale_factor() const override;
  WindowState do_state(Placement placement) const override;
  void do_apply(const WindowChange& change) override;
  void do_destroy() override;

  void set_flag(WindowFlag flag, bool on);
  void apply_size_hints();
  void apply_cursor();
  void set_background(const std::optional<Rgba>& color);
  void request_theme(std::optional<Theme> theme);
  web::Size physical(web::Size logical) const;
  // Evaluates the effective theme; a change is stored, applied and reported (not at creation,
  // when no page listens yet).
  void follow_theme(bool report_change);

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data);
  static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data);
  static void on_scale_factor(GObject*, GParamSpec*, gpointer data);
  static gboolean on_relayout(gpointer data);

  GtkWidget* widget_;
  GtkWidget* overlay_;
  GtkWidget* column_;  // the menu bar, if any, above the overlay
  GtkWidget* menu_bar_ = nullptr;
  std::function<void(web::WindowId)> gone_;
  // The client area's size in the toolkit's logical pixels, as the state answers it: what it was
  // asked to be until the toolkit first lays it out.
  web::Size inner_size_;
  std::optional<web::Position> outer_position_;
  // Set while the overlay's new size is reported. Web views that follow the window's size are
  // placed anew then, and the toolkit forgets a resize queued within an allocation once it ends:
  // the overlay is laid out again from the main loop.
  bool allocating_ = false;
  guint relayout_source_ = 0;
  // What the toolkit does not keep itself.
  bool maximizable_ = true;
  bool minimizable_ = true;
  bool enabled_ = true;
  bool always_on_top_ = false;
  bool cursor_visible_ = true;
  CursorIcon cursor_icon_ = CursorIcon::default_;
  std::optional<web::Size> min_size_, max_size_;
  GtkCssProvider* background_ = nullptr;
  std::optional<Theme> requested_theme_;
  Theme theme_ = Theme::light;
  DesktopThemeWatch::Subscription theme_subscription_ = 0;
  std::unique_ptr<ResizeBorders> resize_borders_;
};

}  // namespace orvik::platform::gtk
