/*
 * Copies a configured window's attributes one by one into the spec the window system is given,
 * along with the default window icon passed in.
 */
#include "app/window_attributes.hpp"

namespace orvik::app {

platform::WindowSpec window_spec(const config::WindowEntry& entry, const std::optional<platform::RgbaImage>& icon) {
  platform::WindowSpec spec;
  spec.title = entry.title;
  spec.size = {entry.width, entry.height};
  spec.min_width = entry.min_width;
  spec.min_height = entry.min_height;
  spec.max_width = entry.max_width;
  spec.max_height = entry.max_height;
  // A position needs both coordinates; with one missing the window system places the window.
  if (entry.x && entry.y) spec.position = web::Position{*entry.x, *entry.y};
  spec.center = entry.center;
  spec.resizable = entry.resizable;
  spec.decorations = entry.decorations;
  spec.always_on_top = entry.always_on_top;
  spec.skip_taskbar = entry.skip_taskbar;
  spec.focusable = entry.focusable;
  spec.visible = entry.visible;
  spec.focus = entry.focus;
  spec.maximized = entry.maximized;
  spec.fullscreen = entry.fullscreen;
  spec.icon = icon;
  // With no theme in the entry, the spec's theme is left as constructed; a configured theme maps
  // dark to dark and everything else to light.
  if (entry.theme) spec.theme = *entry.theme == config::Theme::dark ? platform::Theme::dark : platform::Theme::light;
  spec.shadow = entry.shadow;
  return spec;
}

}  // namespace orvik::app
