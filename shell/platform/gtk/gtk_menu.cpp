#include "platform/gtk/gtk_menu.hpp"

#include "platform/gtk/gtk_compat.hpp"

namespace orvik::platform::gtk {
namespace {

constexpr const char* item_id_key = "orvik-menu-item-id";

}  // namespace

GtkMenuObject::GtkMenuObject(const UiThread& ui_thread, MenuId id, MenuDelegate& delegate)
    : Menu(ui_thread, id, delegate), menu_(gtk_menu_new()) {
  g_object_ref_sink(menu_);
}

GtkMenuObject::~GtkMenuObject() {
  for (GtkWidget* item : items_) g_signal_handlers_disconnect_by_data(item, this);
  gtk_widget_destroy(menu_);
  g_object_unref(menu_);
}

void GtkMenuObject::do_append(const MenuItem& item) {
  GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
  g_object_set_data_full(G_OBJECT(widget), item_id_key, g_strdup(item.id.c_str()), g_free);
  gtk_widget_set_sensitive(widget, item.enabled);
  g_signal_connect(widget, "activate", G_CALLBACK(on_activate), this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu_), widget);
  gtk_widget_show(widget);
  items_.push_back(widget);
}

void GtkMenuObject::do_set_enabled(std::size_t index, bool enabled) {
  gtk_widget_set_sensitive(items_.at(index), enabled);
}

void GtkMenuObject::do_popup() {
  gtk_menu_popup_at_pointer(GTK_MENU(menu_), nullptr);
}

void GtkMenuObject::on_activate(GtkMenuItem* item, gpointer data) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), item_id_key));
  if (id) static_cast<GtkMenuObject*>(data)->report_activation(id);
}

}  // namespace orvik::platform::gtk
