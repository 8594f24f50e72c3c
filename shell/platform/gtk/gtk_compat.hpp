#pragma once
// Differences between versions of the toolkit, in one place: the oldest version the backend
// builds with, and the deprecated calls it still needs.

#include <gtk/gtk.h>

#if !GTK_CHECK_VERSION(3, 22, 0)
#error "the GTK backend needs GTK 3.22 or later (monitors, menus shown at the pointer)"
#endif

namespace orvik::platform::gtk::compat {

// Status icons are deprecated since GTK 3.14, and still the toolkit's only tray icon: desktops
// without a status area show nothing, which is what a tray icon does there.
inline GtkStatusIcon* new_status_icon() {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return gtk_status_icon_new();
  G_GNUC_END_IGNORE_DEPRECATIONS
}

inline void set_status_icon_tooltip(GtkStatusIcon* icon, const char* text) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_tooltip_text(icon, text);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

inline void set_status_icon_pixbuf(GtkStatusIcon* icon, GdkPixbuf* pixbuf) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_from_pixbuf(icon, pixbuf);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

inline void set_status_icon_name(GtkStatusIcon* icon, const char* name) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_from_icon_name(icon, name);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

inline void set_status_icon_visible(GtkStatusIcon* icon, bool visible) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_visible(icon, visible ? TRUE : FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace orvik::platform::gtk::compat
