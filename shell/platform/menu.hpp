#pragma once
// A native menu: a list of items that reports which one the user activated.
//
// The caller owns a menu; the native menu goes with the object. Every operation runs on the UI
// thread.

#include <string>
#include <string_view>
#include <vector>

#include "web/document.hpp"
#include "platform/ui_thread.hpp"
#include "support/result.hpp"

namespace orvik::platform {

using MenuId = web::Handle<struct MenuKind>;

struct MenuItem {
  std::string id;  // what activation reports; unique within the menu
  std::string text;
  bool enabled = true;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuSpec {
  std::vector<MenuItem> items;
};

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  virtual void item_activated(MenuId menu, const std::string& item) = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  MenuId id() const { return id_; }
  const std::vector<MenuItem>& items() const;
  // Fails when an item of that id is already there.
  Status append(MenuItem item);
  // Fails when no item has that id.
  Status set_enabled(std::string_view item, bool enabled);
  // Shows the menu where the pointer is, as a context menu.
  void popup();

 protected:
  Menu(const UiThread& ui_thread, MenuId id, MenuDelegate& delegate) : ui_thread_(ui_thread), id_(id), delegate_(&delegate) {}
  // Backends report here; an item that is not there or is disabled reports nothing.
  void report_activation(std::string_view item);
  const UiThread& ui_thread() const { return ui_thread_; }

 private:
  virtual void do_append(const MenuItem& item) = 0;
  virtual void do_set_enabled(std::size_t index, bool enabled) = 0;
  virtual void do_popup() = 0;

  const UiThread& ui_thread_;
  MenuId id_;
  MenuDelegate* delegate_;
  std::vector<MenuItem> items_;
};

}  // namespace orvik::platform
