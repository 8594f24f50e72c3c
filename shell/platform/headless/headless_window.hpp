#pragma once
// A simulated window: a deterministic model of what a window system keeps for a window, changed
// by the window's operations and by what a test raises.

#include <map>
#include <optional>
#include <vector>

#include "platform/window.hpp"

namespace orvik::platform {

class HeadlessPlatform;

class HeadlessWindow final : public Window {
 public:
  // A decorated window's title bar, above its client area.
  static constexpr double title_bar_height = 28;

  HeadlessWindow(HeadlessPlatform& platform, web::WindowId id, WindowSpec spec, WindowDelegate& delegate);

  const WindowSpec& spec() const { return spec_; }
  // Every change the window took, in order.
  const std::vector<WindowChange>& changes() const { return changes_; }
  // A setting's current value (those the state does not answer: shadow, cursor grab …).
  bool flag(WindowFlag flag) const;

  // --- acting as the window system ---
  // Reports `event` as the window system would; a size or scale event also changes what the
  // window answers, and `Destroyed` destroys it.
  void raise(const WindowEvent& event);
  // The user asks to close the window; it goes unless the delegate vetoes.
  void request_close() { report_close_request(); }
  // Evaluates the effective theme again (the application's or the desktop's changed); a change
  // is reported.
  void follow_theme() { follow_theme(true); }

 private:
  // The model keeps logical pixels; sizes are told in physical ones, as the window systems do.
  web::Size do_inner_size() const override { return physical(inner_.size); }
  web::Size physical(web::Size logical) const { return {logical.width * scale_factor_, logical.height * scale_factor_}; }
  double do_scale_factor() const override { return scale_factor_; }
  WindowState do_state(Placement placement) const override;
  void do_apply(const WindowChange& change) override;
  void do_destroy() override;

  // Applies a change without recording it.
  void take(const WindowChange& change);
  void set_flag(WindowFlag flag, bool on);
  void center();
  void follow_theme(bool report_change);
  void resize(web::Size size);

  HeadlessPlatform& platform_;
  WindowSpec spec_;
  std::string title_;
  web::Rect inner_;
  std::optional<web::Rect> restored_;  // the client area before maximize or fullscreen
  double scale_factor_ = 1;
  bool focused_ = false;
  std::map<WindowFlag, bool> flags_;
  std::optional<Theme> requested_theme_;
  Theme theme_ = Theme::light;
  std::vector<WindowChange> changes_;
};

}  // namespace orvik::platform
