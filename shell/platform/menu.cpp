/*
 * Builds the About box text and finds items in a menu tree. Every public Menu operation checks
 * that it runs on the UI thread and then forwards to the backend's virtual hook. Activations
 * reported by a backend change the stored spec (check items flip) before the predefined action and
 * the delegate run.
 */
#include "platform/menu.hpp"

namespace orvik::platform {

AboutBox about_box(const AboutMetadata& about) {
  // Without a name the title is just "About ". Only name, version, authors, license and website
  // produce lines.
  AboutBox box{"About " + about.name.value_or(""), {}};
  auto line = [&box](const char* lead, const std::optional<std::string>& value) {
    if (!value) return;
    if (!box.text.empty()) box.text += '\n';
    box.text += lead + *value;
  };
  line("Name: ", about.name);
  line("Version: ", about.version);
  if (!about.authors.empty()) {
    std::string authors;
    // Joins the authors with ", ", so "A" and "B" give "A, B".
    for (const auto& author : about.authors) authors += (authors.empty() ? "" : ", ") + author;
    line("Authors: ", authors);
  }
  line("License: ", about.license);
  line("Website: ", about.website);
  return box;
}

// Searches depth first, checking each item before its submenu, and returns the first item whose
// key matches.
MenuItem* find_menu_item(std::vector<MenuItem>& items, std::uint64_t key) {
  for (auto& item : items) {
    if (item.key == key) return &item;
    if (auto* found = find_menu_item(item.items, key)) return found;
  }
  return nullptr;
}

const MenuSpec& Menu::spec() const {
  check_ui_thread(ui_thread_);
  return spec_;
}

void Menu::replace(MenuSpec spec) {
  check_ui_thread(ui_thread_);
  spec_ = std::move(spec);
  do_replace();
}

Status Menu::show_as_bar(web::WindowId window) {
  check_ui_thread(ui_thread_);
  return do_show_as_bar(window);
}

void Menu::remove_bar(web::WindowId window) {
  check_ui_thread(ui_thread_);
  do_remove_bar(window);
}

Status Menu::popup(std::optional<web::WindowId> window, std::optional<web::Position> at) {
  check_ui_thread(ui_thread_);
  return do_popup(window, at);
}

void Menu::report_activation(std::uint64_t key, web::WindowId window) {
  check_ui_thread(ui_thread_);
  MenuItem* item = find_menu_item(spec_.items, key);
  if (!item || !item->enabled) return;
  // The check state flips in spec_ itself, so a later spec() read shows it.
  if (item->kind == MenuItemKind::check) item->checked = !item->checked;
  // Copied: the action or the delegate may replace the tree.
  const MenuItem activated = *item;
  if (activated.kind == MenuItemKind::predefined) do_perform(activated, window);
  delegate_->item_activated(id_, key, window);
}

}  // namespace orvik::platform
