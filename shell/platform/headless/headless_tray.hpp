#pragma once
// A simulated tray icon: keeps its tooltip and icon, and lets a test click it.

#include "platform/tray.hpp"

namespace orvik::platform {

class HeadlessTray final : public Tray {
 public:
  HeadlessTray(const UiThread& ui_thread, TrayId id, const TraySpec& spec, TrayDelegate& delegate)
      : Tray(ui_thread, id, delegate), tooltip_(spec.tooltip), icon_(spec.icon) {}

  const std::string& tooltip() const { return tooltip_; }
  const std::optional<RgbaImage>& icon() const { return icon_; }
  // A primary click, as the user would.
  void click() { report_click(); }
  // A secondary click shows the tray's menu, if it has one.
  void secondary_click() {
    if (Menu* shown = menu()) (void)shown->popup(std::nullopt, std::nullopt);
  }

 private:
  void do_set_tooltip(const std::string& tooltip) override { tooltip_ = tooltip; }

  std::string tooltip_;
  std::optional<RgbaImage> icon_;
};

}  // namespace orvik::platform
