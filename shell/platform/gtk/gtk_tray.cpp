/*
 * Shows a tray as a status icon, set up at construction with the spec's icon, else the
 * application's icon, else a named generic icon, and with the spec's tooltip. Its activate signal
 * reports a click, and its popup-menu signal pops up the tray's menu when there is one. The
 * destructor disconnects both handlers before hiding and releasing the icon.
 */
#include "platform/gtk/gtk_tray.hpp"

#include "platform/gtk/gtk_application_icon.hpp"
#include "platform/gtk/gtk_compat.hpp"
#include "platform/gtk/gtk_menu.hpp"

namespace orvik::platform::gtk {

GtkTrayObject::GtkTrayObject(const UiThread& ui_thread, TrayId id, const TraySpec& spec, TrayDelegate& delegate)
    : Tray(ui_thread, id, delegate), icon_(compat::new_status_icon()) {
  const auto icon = spec.icon ? spec.icon : load_application_icon();
  GdkPixbuf* pixbuf = icon ? pixbuf_from_rgba(*icon) : nullptr;
  if (pixbuf) {
    compat::set_status_icon_pixbuf(icon_, pixbuf);
    g_object_unref(pixbuf);
  } else {
    compat::set_status_icon_name(icon_, "application-x-executable");
  }
  compat::set_status_icon_tooltip(icon_, spec.tooltip.c_str());
  g_signal_connect(icon_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(icon_, "popup-menu", G_CALLBACK(on_popup_menu), this);
  compat::set_status_icon_visible(icon_, true);
}

GtkTrayObject::~GtkTrayObject() {
  // Disconnecting first means no handler can run with this pointing at a destroyed object.
  g_signal_handlers_disconnect_by_data(icon_, this);
  compat::set_status_icon_visible(icon_, false);
  g_object_unref(icon_);
}

void GtkTrayObject::do_set_tooltip(const std::string& tooltip) {
  compat::set_status_icon_tooltip(icon_, tooltip.c_str());
}

void GtkTrayObject::on_activate(GtkStatusIcon*, gpointer data) {
  static_cast<GtkTrayObject*>(data)->report_click();
}

void GtkTrayObject::on_popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
  auto* self = static_cast<GtkTrayObject*>(data);
  // Both positions are left unset for the menu to choose; a tray without a menu ignores the click.
  if (Menu* shown = self->menu()) (void)shown->popup(std::nullopt, std::nullopt);
}

}  // namespace orvik::platform::gtk
