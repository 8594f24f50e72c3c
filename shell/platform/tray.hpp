#pragma once
// A tray (status area) icon: a tooltip, an optional menu shown on a secondary click, and the
// clicks it reports.
//
// The caller owns a tray icon, and the menu it shows for as long as it shows it. Every operation
// runs on the UI thread.

#include <optional>
#include <string>

#include "web/document.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "platform/menu.hpp"
#include "platform/ui_thread.hpp"

namespace orvik::platform {

using TrayId = web::Handle<struct TrayKind>;

struct TraySpec {
  std::string tooltip;
  std::optional<RgbaImage> icon;  // none: the application icon
};

class TrayDelegate {
 public:
  virtual ~TrayDelegate() = default;
  // A primary click (activation) on the icon.
  virtual void tray_clicked(TrayId tray) = 0;
};

class Tray {
 public:
  virtual ~Tray() = default;
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  TrayId id() const { return id_; }
  void set_tooltip(const std::string& tooltip);
  // The menu of a secondary click; nullptr: none.
  void set_menu(Menu* menu);
  Menu* menu() const;

 protected:
  Tray(const UiThread& ui_thread, TrayId id, TrayDelegate& delegate) : ui_thread_(ui_thread), id_(id), delegate_(&delegate) {}
  void report_click() { delegate_->tray_clicked(id_); }

 private:
  virtual void do_set_tooltip(const std::string& tooltip) = 0;

  const UiThread& ui_thread_;
  TrayId id_;
  TrayDelegate* delegate_;
  Menu* menu_ = nullptr;
};

}  // namespace orvik::platform
