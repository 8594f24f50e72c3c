#pragma once
// What the menu family keeps between commands, on the UI thread: the handler channels by item
// id, the native menus of the menus that show (window bars, the application menu, pop-ups), and
// the node behind each key a native menu reports.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bridge/channel.hpp"
#include "host/host_registry.hpp"
#include "platform/platform.hpp"
#include "services/menu/menu_node.hpp"

namespace orvik::services::menu {

class MenuState final : public platform::MenuDelegate, public host::CloseObserver {
 public:
  // Watches `host` for new windows, which get the application menu, until it goes.
  MenuState(platform::Platform& platform, host::HostRegistry& host);
  ~MenuState() override;
  MenuState(const MenuState&) = delete;
  MenuState& operator=(const MenuState&) = delete;

  // A new node with a fresh key.
  std::shared_ptr<MenuNode> make_node(Kind kind, std::optional<std::string> id);
  void set_handler(const std::string& item_id, bridge::ArgumentChannel channel);

  // Makes `menu` the bar of `window`; answers the menu it replaces there.
  Result<std::shared_ptr<MenuNode>> set_window_menu(web::WindowId window, std::shared_ptr<MenuNode> menu);
  // Makes `menu` the bar of every window without one of its own; answers the one it replaces.
  Result<std::shared_ptr<MenuNode>> set_app_menu(std::shared_ptr<MenuNode> menu);
  Status popup(const std::shared_ptr<MenuNode>& menu, web::WindowId window, std::optional<web::Position> at);
  // Shows the current tree of every menu that shows (after any change). Fails, changing no
  // native menu, when one of them would grow past `native_item_limit`.
  Status refresh();

  // platform::MenuDelegate
  void item_activated(platform::MenuId menu, std::uint64_t item, web::WindowId window) override;
  // host::CloseObserver: a window opened after `set_app_menu` shows the application menu too.
  void window_added(const host::WindowEntry& window) override;

 private:
  Result<platform::Menu*> native_of(const std::shared_ptr<MenuNode>& menu);
  void prune();

  platform::Platform& platform_;
  host::HostRegistry& host_;
  std::uint64_t next_key_ = 1;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::weak_ptr<MenuNode>> nodes_;
  std::map<std::string, bridge::ArgumentChannel> handlers_;
  std::map<web::WindowId, std::shared_ptr<MenuNode>> window_menus_;
  std::shared_ptr<MenuNode> app_menu_;
  // The native menu of every menu node that shows, with the node it shows.
  struct Shown {
    std::shared_ptr<MenuNode> node;
    std::unique_ptr<platform::Menu> native;
  };
  std::map<const MenuNode*, Shown> shown_;
};

}  // namespace orvik::services::menu
