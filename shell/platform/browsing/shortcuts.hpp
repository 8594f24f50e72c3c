#pragma once
// The keyboard shortcuts of a browser window. The backend describes a key press it received and
// the page did not handle; this table says which action, if any, it stands for.

#include <optional>

namespace orvik::platform::browsing {

enum class NamedKey { none, f5, left, right, escape };

struct KeyPress {
  char32_t character = 0;  // the key's character, letters in lower case; 0 for a named key
  NamedKey named = NamedKey::none;
  bool control = false;
  bool shift = false;
  bool alt = false;
};

enum class Shortcut {
  reload,
  reload_bypassing_cache,
  zoom_in,
  zoom_out,
  zoom_reset,
  print,
  find,
  back,
  forward,
};

// Ctrl+R / F5 reload, Ctrl+Shift+R / Shift+F5 / Ctrl+F5 reload bypassing the cache, Ctrl+= or
// Ctrl++ zoom in, Ctrl+- zoom out, Ctrl+0 reset, Ctrl+P print, Ctrl+F find, Alt+Left back,
// Alt+Right forward.
std::optional<Shortcut> shortcut_for(const KeyPress& key);

}  // namespace orvik::platform::browsing
