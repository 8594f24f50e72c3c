#pragma once
// A menu as GTK widgets: a GtkMenuBar with its own accelerator group in each window whose bar it
// is, and a GtkMenu for a pop-up. Widgets are rebuilt from the tree whenever it changes.

#include <gtk/gtk.h>

#include <functional>
#include <map>

#include "platform/menu.hpp"

namespace orvik::platform::gtk {

class GtkWindowObject;

struct MenuHooks {
  // The live window of that id, or nullptr.
  std::function<GtkWindowObject*(web::WindowId)> window;
  // Ends the application (the Quit item).
  std::function<void()> quit;
};

class GtkMenuObject final : public Menu {
 public:
  GtkMenuObject(const UiThread& ui_thread, MenuId id, MenuSpec spec, MenuDelegate& delegate, MenuHooks hooks);
  ~GtkMenuObject() override;

 private:
  struct Bar {
    GtkWidget* widget;
    GtkAccelGroup* accelerators;
  };

  void do_replace() override;
  Status do_show_as_bar(web::WindowId window) override;
  void do_remove_bar(web::WindowId window) override;
  Status do_popup(std::optional<web::WindowId> window, std::optional<web::Position> at) override;
  void do_perform(const MenuItem& item, web::WindowId window) override;

  void fill(GtkWidget* shell, const std::vector<MenuItem>& items, web::WindowId window, GtkAccelGroup* accelerators);
  void build_bar(web::WindowId window, Bar& bar);
  void release_bar(web::WindowId window, Bar& bar);
  void drop_popup();

  static void on_activate(GtkMenuItem* item, gpointer data);
  static void on_bar_destroyed(GtkWidget* widget, gpointer data);

  MenuHooks hooks_;
  std::map<web::WindowId, Bar> bars_;
  GtkWidget* popup_ = nullptr;
};

}  // namespace orvik::platform::gtk
