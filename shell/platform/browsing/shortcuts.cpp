/*
 * Maps a key press to a browser shortcut: F5 and Ctrl with r reload, Alt with an arrow navigates,
 * and Ctrl with the zoom, print or find characters acts on the page.
 */
#include "platform/browsing/shortcuts.hpp"

namespace orvik::platform::browsing {

std::optional<Shortcut> shortcut_for(const KeyPress& key) {
  if (key.named == NamedKey::f5 && !key.alt) {
    // Ctrl+F5 and Shift+F5 both bypass the cache.
    return key.shift || key.control ? Shortcut::reload_bypassing_cache : Shortcut::reload;
  }
  if (key.alt && !key.control && !key.shift) {
    if (key.named == NamedKey::left) return Shortcut::back;
    if (key.named == NamedKey::right) return Shortcut::forward;
    return std::nullopt;
  }
  // Ctrl+Alt combinations and named keys other than those above never map.
  if (!key.control || key.alt || key.named != NamedKey::none) return std::nullopt;
  switch (key.character) {
    case U'r': return key.shift ? Shortcut::reload_bypassing_cache : Shortcut::reload;
    // "+" is Shift+= on many layouts, so Shift does not matter for the zoom keys.
    case U'=':
    case U'+': return Shortcut::zoom_in;
    case U'-': return Shortcut::zoom_out;
    case U'0': return key.shift ? std::nullopt : std::optional(Shortcut::zoom_reset);
    case U'p': return key.shift ? std::nullopt : std::optional(Shortcut::print);
    case U'f': return key.shift ? std::nullopt : std::optional(Shortcut::find);
    default: return std::nullopt;
  }
}

}  // namespace orvik::platform::browsing
