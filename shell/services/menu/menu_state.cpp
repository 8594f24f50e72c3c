#include "services/menu/menu_state.hpp"

#include <utility>
#include <vector>

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "support/try.hpp"

namespace orvik::services::menu {

MenuState::MenuState(platform::Platform& platform, host::HostRegistry& host) : platform_(platform), host_(host) {
  host_.observe(*this);
}

MenuState::~MenuState() { host_.forget(*this); }

std::shared_ptr<MenuNode> MenuState::make_node(Kind kind, std::optional<std::string> id) {
  const std::uint64_t key = next_key_++;
  auto node = std::make_shared<MenuNode>(kind, id ? std::move(*id) : std::to_string(next_id_++), key);
  nodes_.emplace(key, node);
  // Keys of nodes that are gone are forgotten now and then, not on every call.
  if (nodes_.size() % 256 == 0) std::erase_if(nodes_, [](const auto& entry) { return entry.second.expired(); });
  return node;
}

void MenuState::set_handler(const std::string& item_id, bridge::ArgumentChannel channel) {
  handlers_.insert_or_assign(item_id, std::move(channel));
}

Result<platform::Menu*> MenuState::native_of(const std::shared_ptr<MenuNode>& menu) {
  auto found = shown_.find(menu.get());
  if (found != shown_.end()) return found->second.native.get();
  auto spec = ORVIK_TRY(menu->native_menu());
  auto made = ORVIK_TRY(platform_.create_menu(std::move(spec), *this));
  auto* native = made.get();
  shown_.emplace(menu.get(), Shown{menu, std::move(made)});
  return native;
}

// A native menu that shows nowhere any more goes, and windows that are gone leave the maps.
void MenuState::prune() {
  std::erase_if(window_menus_, [this](const auto& entry) { return platform_.window(entry.first) == nullptr; });
  std::erase_if(shown_, [this](const auto& entry) {
    const MenuNode* node = entry.first;
    if (app_menu_.get() == node) return false;
    for (const auto& [window, menu] : window_menus_) {
      if (menu.get() == node) return false;
    }
    // A pop-up's native menu stays while the page holds the menu: it may still be open.
    return entry.second.node.use_count() == 1;
  });
}

Result<std::shared_ptr<MenuNode>> MenuState::set_window_menu(web::WindowId window, std::shared_ptr<MenuNode> menu) {
  if (!platform_.window(window)) return Failure{std::string("window not found")};
  auto native = ORVIK_TRY(native_of(menu));
  std::shared_ptr<MenuNode> previous;
  if (auto found = window_menus_.find(window); found != window_menus_.end()) previous = found->second;
  const std::shared_ptr<MenuNode>& showing = previous ? previous : app_menu_;
  if (showing && showing != menu) {
    if (auto old = shown_.find(showing.get()); old != shown_.end()) old->second.native->remove_bar(window);
  }
  ORVIK_TRY(native->show_as_bar(window));
  window_menus_.insert_or_assign(window, std::move(menu));
  prune();
  return previous;
}

Result<std::shared_ptr<MenuNode>> MenuState::set_app_menu(std::shared_ptr<MenuNode> menu) {
  auto native = ORVIK_TRY(native_of(menu));
  auto previous = std::exchange(app_menu_, menu);
  for (const auto& window : host_.windows()) {
    if (window_menus_.contains(window.id) || !platform_.window(window.id)) continue;
    if (previous && previous != menu) {
      if (auto old = shown_.find(previous.get()); old != shown_.end()) old->second.native->remove_bar(window.id);
    }
    ORVIK_TRY(native->show_as_bar(window.id));
  }
  prune();
  return previous;
}

Status MenuState::popup(const std::shared_ptr<MenuNode>& menu, web::WindowId window, std::optional<web::Position> at) {
  auto native = ORVIK_TRY(native_of(menu));
  return native->popup(window, at);
}

Status MenuState::refresh() {
  // Every tree first: a change that one of them refuses shows nowhere.
  std::vector<std::pair<platform::Menu*, platform::MenuSpec>> changed;
  for (auto& [node, shown] : shown_) {
    auto spec = ORVIK_TRY(shown.node->native_menu());
    if (spec != shown.native->spec()) changed.emplace_back(shown.native.get(), std::move(spec));
  }
  for (auto& [native, spec] : changed) native->replace(std::move(spec));
  return {};
}

void MenuState::window_added(const host::WindowEntry& window) {
  if (!app_menu_ || window_menus_.contains(window.id) || !platform_.window(window.id)) return;
  auto native = native_of(app_menu_);
  // The application menu showed when it was set, so it still can; a window that cannot take a
  // bar simply has none.
  if (native) (void)(*native)->show_as_bar(window.id);
}

void MenuState::item_activated(platform::MenuId /*menu*/, std::uint64_t item, web::WindowId /*window*/) {
  auto found = nodes_.find(item);
  if (found == nodes_.end()) return;
  auto node = found->second.lock();
  if (!node) return;
  // The native check item flipped itself; the tree follows, and so do the other places it shows.
  if (node->kind == Kind::check) {
    node->checked = !node->checked;
    // The item count is unchanged, so every tree still fits.
    (void)refresh();
  }
  auto handler = handlers_.find(node->id);
  if (handler == handlers_.end()) return;
  // A page that is gone meanwhile misses the message; nothing is retried.
  (void)handler->second.send_json(
      boost::json::serialize(boost::json::value(boost::json::string_view(node->id.data(), node->id.size()))));
}

}  // namespace orvik::services::menu
