#pragma once
// A menu as a GtkMenu of GtkMenuItems; activating an item reports its id.

#include <gtk/gtk.h>

#include "platform/menu.hpp"

namespace orvik::platform::gtk {

class GtkMenuObject final : public Menu {
 public:
  GtkMenuObject(const UiThread& ui_thread, MenuId id, MenuDelegate& delegate);
  ~GtkMenuObject() override;

  GtkMenu* native() const { return GTK_MENU(menu_); }

 private:
  void do_append(const MenuItem& item) override;
  void do_set_enabled(std::size_t index, bool enabled) override;
  void do_popup() override;

  static void on_activate(GtkMenuItem* item, gpointer data);

  GtkWidget* menu_;
  std::vector<GtkWidget*> items_;
};

}  // namespace orvik::platform::gtk
