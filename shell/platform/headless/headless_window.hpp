#pragma once
// A simulated window: keeps its spec and reports what a test raises.

#include "platform/window.hpp"

namespace orvik::platform {

class HeadlessPlatform;

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(HeadlessPlatform& platform, web::WindowId id, WindowSpec spec, WindowDelegate& delegate);

  const WindowSpec& spec() const { return spec_; }

  // --- acting as the window system ---
  // Reports `event` as the window system would; a size or scale event also changes what the
  // window answers, and `Destroyed` destroys it.
  void raise(const WindowEvent& event);
  // The user asks to close the window; it goes unless the delegate vetoes.
  void request_close() { report_close_request(); }

 private:
  web::Size do_inner_size() const override { return size_; }
  double do_scale_factor() const override { return scale_factor_; }
  void do_destroy() override;

  HeadlessPlatform& platform_;
  WindowSpec spec_;
  web::Size size_;
  double scale_factor_ = 1;
};

}  // namespace orvik::platform
