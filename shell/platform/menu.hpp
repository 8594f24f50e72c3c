#pragma once
// A native menu: a tree of items shown as the menu bar of windows or as a pop-up menu, which
// reports the item the user activated and performs the native action of predefined items.
//
// The caller owns a menu and describes its whole tree; a new description replaces the old one
// wherever the menu shows. The same menu may be the bar of several windows at once. Every
// operation runs on the UI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "web/document.hpp"
#include "web/geometry.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "platform/ui_thread.hpp"
#include "support/result.hpp"

namespace orvik::platform {

using MenuId = web::Handle<struct MenuKind>;

enum class MenuItemKind { normal, check, icon, submenu, predefined };

enum class PredefinedAction {
  separator, copy, cut, paste, select_all, undo, redo, minimize, maximize, fullscreen, hide, hide_others,
  show_all, close_window, quit, services, bring_all_to_front, about,
};

// What an About item shows; absent fields show no line.
struct AboutMetadata {
  std::optional<std::string> name, version, short_version, comments, copyright, license, website, website_label,
      credits;
  std::vector<std::string> authors;
  friend bool operator==(const AboutMetadata&, const AboutMetadata&) = default;
};

// The About box: its title and its text, one line per field present.
struct AboutBox {
  std::string title;
  std::string text;
};
[[nodiscard]] AboutBox about_box(const AboutMetadata& about);

// A keyboard shortcut: modifiers and one key, named by its physical key code ("KeyA", "Digit1",
// "F5", "Enter", "ArrowUp", "Comma"…).
struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

struct MenuItem {
  std::uint64_t key = 0;  // what activation reports; unique within the menu's tree
  MenuItemKind kind = MenuItemKind::normal;
  std::string text;
  bool enabled = true;
  bool checked = false;  // check items
  std::optional<Accelerator> accelerator;
  std::optional<RgbaImage> icon;  // icon items and submenus: the image beside the label
  PredefinedAction predefined = PredefinedAction::separator;  // predefined items
  std::optional<AboutMetadata> about;                          // the About item
  std::vector<MenuItem> items;                                 // a submenu's items
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct MenuSpec {
  std::vector<MenuItem> items;
  friend bool operator==(const MenuSpec&, const MenuSpec&) = default;
};

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // The user activated `item` (its key) in the menu shown over `window` (0: over none).
  virtual void item_activated(MenuId menu, std::uint64_t item, web::WindowId window) = 0;
};

class Menu {
 public:
  virtual ~Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  MenuId id() const { return id_; }
  const MenuSpec& spec() const;
  // Shows `spec` wherever the menu shows.
  void replace(MenuSpec spec);
  // Makes the menu the menu bar of `window`. Fails when there is no such window.
  Status show_as_bar(web::WindowId window);
  void remove_bar(web::WindowId window);
  // Shows the menu as a pop-up over `window`, at `at` (logical pixels of its client area) or where
  // the pointer is; without a window (a tray icon's menu), where the pointer is. Fails when there
  // is no such window.
  Status popup(std::optional<web::WindowId> window, std::optional<web::Position> at);

 protected:
  Menu(const UiThread& ui_thread, MenuId id, MenuSpec spec, MenuDelegate& delegate)
      : ui_thread_(ui_thread), id_(id), delegate_(&delegate), spec_(std::move(spec)) {}
  // Backends report the user's choice here: a check item flips, a predefined item performs its
  // action, then the delegate hears of it. An unknown or disabled item reports nothing.
  void report_activation(std::uint64_t item, web::WindowId window);
  const UiThread& ui_thread() const { return ui_thread_; }

 private:
  // Rebuilds every place the menu shows from spec().
  virtual void do_replace() = 0;
  virtual Status do_show_as_bar(web::WindowId window) = 0;
  virtual void do_remove_bar(web::WindowId window) = 0;
  virtual Status do_popup(std::optional<web::WindowId> window, std::optional<web::Position> at) = 0;
  virtual void do_perform(const MenuItem& item, web::WindowId window) = 0;

  const UiThread& ui_thread_;
  MenuId id_;
  MenuDelegate* delegate_;
  MenuSpec spec_;
};

// The item with `key` in `items` or below; nullptr when there is none.
[[nodiscard]] MenuItem* find_menu_item(std::vector<MenuItem>& items, std::uint64_t key);

}  // namespace orvik::platform
