#pragma once
// A tray icon as a status icon: a primary click reports, a secondary click shows the tray's menu.

#include <gtk/gtk.h>

#include "platform/tray.hpp"

namespace orvik::platform::gtk {

class GtkTrayObject final : public Tray {
 public:
  GtkTrayObject(const UiThread& ui_thread, TrayId id, const TraySpec& spec, TrayDelegate& delegate);
  ~GtkTrayObject() override;

 private:
  void do_set_tooltip(const std::string& tooltip) override;

  static void on_activate(GtkStatusIcon* icon, gpointer data);
  static void on_popup_menu(GtkStatusIcon* icon, guint button, guint time, gpointer data);

  GtkStatusIcon* icon_;
};

}  // namespace orvik::platform::gtk
