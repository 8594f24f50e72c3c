#include "platform/menu.hpp"

#include <algorithm>

namespace orvik::platform {

const std::vector<MenuItem>& Menu::items() const {
  check_ui_thread(ui_thread_);
  return items_;
}

Status Menu::append(MenuItem item) {
  check_ui_thread(ui_thread_);
  if (std::ranges::find(items_, item.id, &MenuItem::id) != items_.end()) {
    return Failure{"the menu already has an item " + item.id};
  }
  do_append(item);
  items_.push_back(std::move(item));
  return {};
}

Status Menu::set_enabled(std::string_view item, bool enabled) {
  check_ui_thread(ui_thread_);
  auto found = std::ranges::find(items_, item, &MenuItem::id);
  if (found == items_.end()) return Failure{"the menu has no item " + std::string(item)};
  found->enabled = enabled;
  do_set_enabled(static_cast<std::size_t>(found - items_.begin()), enabled);
  return {};
}

void Menu::popup() {
  check_ui_thread(ui_thread_);
  do_popup();
}

void Menu::report_activation(std::string_view item) {
  auto found = std::ranges::find(items_, item, &MenuItem::id);
  if (found == items_.end() || !found->enabled) return;
  delegate_->item_activated(id_, found->id);
}

}  // namespace orvik::platform
