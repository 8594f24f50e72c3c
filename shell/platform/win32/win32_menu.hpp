#pragma once
// A menu as Win32 menus: a menu bar with its own accelerator table in each window whose bar it
// is, and a pop-up menu tracked until the user chooses. Native menus are rebuilt from the tree
// whenever it changes; each build numbers its items, and the numbers lead back to the items.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/menu.hpp"
#include "platform/win32/win32_compat.hpp"

namespace orvik::platform::win32 {

class Win32WindowObject;

// The virtual-key code of an accelerator's key ("KeyK", "F5", "ArrowUp"…); nothing for a key
// that has none.
[[nodiscard]] std::optional<WORD> virtual_key_of(const std::string& code);
// The shortcut as menus show it after the label: "Ctrl+Shift+K".
[[nodiscard]] std::string accelerator_label(const Accelerator& accelerator);

struct MenuHooks {
  // The live window of that id, or nullptr.
  std::function<Win32WindowObject*(web::WindowId)> window;
  // Ends the application (the Quit item).
  std::function<void()> quit;
};

class Win32MenuObject final : public Menu {
 public:
  Win32MenuObject(const UiThread& ui_thread, MenuId id, MenuSpec spec, MenuDelegate& delegate, MenuHooks hooks);
  ~Win32MenuObject() override;

 private:
  // One native build of the tree: the menu, its shortcuts and what its numbers stand for.
  struct Build {
    HMENU menu = nullptr;
    HACCEL accelerators = nullptr;
    std::map<WORD, std::uint64_t> commands;
    std::vector<HBITMAP> images;
  };

  void do_replace() override;
  Status do_show_as_bar(web::WindowId window) override;
  void do_remove_bar(web::WindowId window) override;
  Status do_popup(std::optional<web::WindowId> window, std::optional<web::Position> at) override;
  void do_perform(const MenuItem& item, web::WindowId window) override;

  Build build(bool bar);
  void fill(HMENU menu, const std::vector<MenuItem>& items, Build& build, std::vector<ACCEL>& shortcuts, WORD& next);
  void attach(web::WindowId window, Win32WindowObject& host, Build& bar);
  static void release(Build& build);
  void chosen(web::WindowId window, WORD command);

  MenuHooks hooks_;
  std::map<web::WindowId, Build> bars_;
};

}  // namespace orvik::platform::win32
