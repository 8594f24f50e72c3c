#pragma once
// A simulated menu: the item model lives in the face; this records how often it was shown and
// lets a test activate an item as the user would.

#include "platform/menu.hpp"

namespace orvik::platform {

class HeadlessMenu final : public Menu {
 public:
  HeadlessMenu(const UiThread& ui_thread, MenuId id, MenuDelegate& delegate) : Menu(ui_thread, id, delegate) {}

  std::size_t popups() const { return popups_; }
  // The user picks `item`; a disabled or unknown item reports nothing, as on a real menu.
  void activate(std::string_view item) { report_activation(item); }

 private:
  void do_append(const MenuItem&) override {}
  void do_set_enabled(std::size_t, bool) override {}
  void do_popup() override { ++popups_; }

  std::size_t popups_ = 0;
};

}  // namespace orvik::platform
