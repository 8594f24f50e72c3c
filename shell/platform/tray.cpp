/*
 * Each public Tray call runs the UI-thread check before forwarding to the backend or storing the
 * menu pointer, which is kept as given, nullptr included.
 */
#include "platform/tray.hpp"

namespace orvik::platform {

void Tray::set_tooltip(const std::string& tooltip) {
  check_ui_thread(ui_thread_);
  do_set_tooltip(tooltip);
}

void Tray::set_menu(Menu* menu) {
  check_ui_thread(ui_thread_);
  menu_ = menu;
}

Menu* Tray::menu() const {
  check_ui_thread(ui_thread_);
  return menu_;
}

}  // namespace orvik::platform
