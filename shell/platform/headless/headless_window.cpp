/*
 * Models a window with no window system behind it: the client area in logical pixels, a map of
 * flags, focus, title, scale factor and theme, from which the base Window's queries are answered.
 * Application changes arrive through do_apply, which records each one in changes_ and then hands
 * it to take() to update the model; construction runs the spec's creation changes through take()
 * without recording them. A test drives the system side through raise(), which updates the model
 * and then reports the event. Turning maximize or fullscreen on saves the client area in
 * restored_, and turning the flag off puts that area back.
 */
#include "platform/headless/headless_window.hpp"

#include "platform/headless/headless_backend.hpp"
#include "support/overloaded.hpp"

namespace orvik::platform {

HeadlessWindow::HeadlessWindow(HeadlessPlatform& platform, web::WindowId id, WindowSpec spec, WindowDelegate& delegate)
    : Window(platform.ui_thread(), id, delegate), platform_(platform), spec_(std::move(spec)), title_(spec_.title) {
  inner_.size = spec_.size;
  // Placed by the simulated window system: the frame at the desktop's top-left corner.
  inner_.position = {0, spec_.decorations ? title_bar_height : 0};
  // Centering overrides the default position just set, using the first monitor's work area.
  if (spec_.center) center();
  flags_[WindowFlag::visible] = spec_.visible;
  flags_[WindowFlag::maximizable] = true;
  flags_[WindowFlag::minimizable] = true;
  flags_[WindowFlag::closable] = true;
  flags_[WindowFlag::enabled] = true;
  flags_[WindowFlag::cursor_visible] = true;
  flags_[WindowFlag::shadow] = true;
  // A window created hidden never starts focused, whatever the spec asks.
  focused_ = spec_.visible && spec_.focus;
  // Not recorded among the changes the window took: they are its creation.
  for (const WindowChange& change : creation_changes(spec_)) take(change);
  requested_theme_ = spec_.theme;
  // Resolves theme_ once without reporting, so creation produces no ThemeChanged event.
  follow_theme(false);
}

// Centers the client area, not the frame, on the first monitor. A work area at (0,0) of 1920x1040
// and a window of 800x600 give (560,220). With no monitors the position stays as it was.
void HeadlessWindow::center() {
  const auto monitors = platform_.monitors();
  if (monitors.empty()) return;
  const auto& area = monitors.front().work_area;
  inner_.position = {area.position.x + (area.size.width - inner_.size.width) / 2,
                     area.position.y + (area.size.height - inner_.size.height) / 2};
}

void HeadlessWindow::follow_theme(bool report_change) {
  const Theme theme = desktop_effective_theme({requested_theme_, platform_.app_theme()}, platform_.desktop_theme());
  // Only a real change is reported; the initial call from the constructor always assigns.
  if (report_change && theme == theme_) return;
  theme_ = theme;
  if (report_change) report(window_event::ThemeChanged{theme});
}

// A flag never set reads as false, so decorations, resizable, focusable and similar flags depend
// on the creation changes.
bool HeadlessWindow::flag(WindowFlag which) const {
  const auto found = flags_.find(which);
  return found != flags_.end() && found->second;
}

WindowState HeadlessWindow::do_state(Placement placement) const {
  WindowState state;
  state.title = title_;
  state.theme = theme_;
  state.scale_factor = scale_factor_;
  // Without placement, as the real backends give it: the size alone.
  state.inner = placement == Placement::read ? inner_ : web::Rect{{}, inner_.size};
  state.outer = state.inner;
  // The outer rect grows upward by the title bar. A client area at y=28 with height 600 gives an
  // outer rect at y=0 with height 628. Fullscreen drops the bar.
  if (placement == Placement::read && flag(WindowFlag::decorations) && !flag(WindowFlag::fullscreen)) {
    state.outer.position.y -= title_bar_height;
    state.outer.size.height += title_bar_height;
  }
  state.fullscreen = flag(WindowFlag::fullscreen);
  state.minimized = flag(WindowFlag::minimized);
  state.maximized = flag(WindowFlag::maximized);
  state.focused = focused_;
  state.decorated = flag(WindowFlag::decorations);
  state.resizable = flag(WindowFlag::resizable);
  state.maximizable = flag(WindowFlag::maximizable);
  state.minimizable = flag(WindowFlag::minimizable);
  state.closable = flag(WindowFlag::closable);
  state.visible = flag(WindowFlag::visible);
  state.enabled = flag(WindowFlag::enabled);
  state.always_on_top = flag(WindowFlag::always_on_top);
  return state;
}

void HeadlessWindow::resize(web::Size size) {
  // An unchanged size reports nothing. A new one is reported in physical pixels, so 800x600 at
  // scale 2 becomes 1600x1200.
  if (inner_.size == size) return;
  inner_.size = size;
  report(window_event::Resized{physical(size)});
}

void HeadlessWindow::set_flag(WindowFlag which, bool on) {
  const bool filling = which == WindowFlag::maximized || which == WindowFlag::fullscreen;
  if (filling && on != flag(which)) {
    const auto monitors = platform_.monitors();
    if (on && !monitors.empty()) {
      // restored_ is saved only once, so going from maximized to fullscreen still keeps the area
      // from before either.
      if (!restored_) restored_ = inner_;
      const auto& area = which == WindowFlag::fullscreen ? monitors.front().bounds : monitors.front().work_area;
      inner_.position = area.position;
      // The flag is stored before resize() reports, so the state already shows it when Resized
      // goes out.
      flags_[which] = on;
      resize(area.size);
      return;
    }
    if (!on && restored_) {
      const web::Rect before = *restored_;
      // After leaving either filling state, restored_ is empty, so the next maximize saves afresh.
      restored_.reset();
      inner_.position = before.position;
      flags_[which] = on;
      resize(before.size);
      return;
    }
  }
  // Reached for ordinary flags, for an unchanged filling flag, or when there is no monitor or no
  // saved area; only the stored value changes.
  flags_[which] = on;
  // Hiding a window also takes its focus away.
  if (which == WindowFlag::visible && !on) focused_ = false;
}

void HeadlessWindow::do_apply(const WindowChange& change) {
  // The change is recorded before it is applied, so changes() holds every request even when take()
  // ignores it.
  changes_.push_back(change);
  take(change);
}

void HeadlessWindow::take(const WindowChange& change) {
  std::visit(Overloaded{
                 [&](const window_change::Flag& setting) { set_flag(setting.flag, setting.on); },
                 [&](const window_change::Title& title) { title_ = title.title; },
                 [&](const window_change::Size& size) { resize(size.size); },
                 [&](const window_change::Position& position) {
                   // The frame's corner: the client area lies below a title bar.
                   inner_.position = position.position;
                   // A frame placed at y=100 puts the client area at y=128.
                   if (flag(WindowFlag::decorations)) inner_.position.y += title_bar_height;
                 },
                 [&](const window_change::Center&) { center(); },
                 [&](const window_change::Focus&) {
                   // Both flags default to false, so focus is taken only when creation or a later
                   // change set them.
                   if (flag(WindowFlag::focusable) && flag(WindowFlag::visible)) focused_ = true;
                 },
                 [&](const window_change::ThemeChange& theme) {
                   requested_theme_ = theme.theme;
                   // Re-resolves against the application and desktop themes, and reports only when
                   // the effective theme differs.
                   follow_theme(true);
                 },
                 // Nothing the model answers: a test reads them from changes().
                 [](const window_change::RequestAttention&) {},
                 [](const window_change::MinSize&) {},
                 [](const window_change::MaxSize&) {},
                 [](const window_change::CursorIconChange&) {},
                 [](const window_change::CursorPosition&) {},
                 [](const window_change::StartDragging&) {},
                 [](const window_change::StartResizeDragging&) {},
                 [](const window_change::BadgeCount&) {},
                 [](const window_change::ProgressBar&) {},
                 [](const window_change::Icon&) {},
                 [](const window_change::OverlayIcon&) {},
                 [](const window_change::BackgroundColor&) {},
                 [](const window_change::TitleBarStyle&) {},
             },
             change);
}

void HeadlessWindow::raise(const WindowEvent& event) {
  if (std::holds_alternative<window_event::Destroyed>(event)) {
    // destroy() takes over here, and the Destroyed event itself is not reported.
    destroy();
    return;
  }
  // Size events carry physical pixels.
  if (const auto* scaled = std::get_if<window_event::ScaleFactorChanged>(&event)) scale_factor_ = scaled->scale_factor;
  const web::Size* physical_size = nullptr;
  if (const auto* resized = std::get_if<window_event::Resized>(&event)) physical_size = &resized->inner_size;
  if (const auto* scaled = std::get_if<window_event::ScaleFactorChanged>(&event)) physical_size = &scaled->inner_size;
  // The scale factor is updated first, so a ScaleFactorChanged size of 1600 at factor 2 stores 800
  // logical pixels.
  if (physical_size) inner_.size = {physical_size->width / scale_factor_, physical_size->height / scale_factor_};
  if (std::holds_alternative<window_event::Focused>(event)) focused_ = true;
  if (std::holds_alternative<window_event::Blurred>(event)) focused_ = false;
  // The event is reported unchanged, in physical pixels.
  report(event);
}

void HeadlessWindow::do_destroy() {
  // Tells the platform so it can drop the window by id.
  platform_.window_destroyed(id());
}

}  // namespace orvik::platform
