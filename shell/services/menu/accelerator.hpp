#pragma once
// Keyboard shortcut texts of menu items: modifiers first, then one main key, joined by "+"
// ("Shift + Alt + K", "CmdOrCtrl+S"). Case and spaces around the parts do not matter.

#include <string>
#include <string_view>

#include "platform/menu.hpp"
#include "support/result.hpp"

namespace orvik::services::menu {

// The shortcut, or the menu layer's message (without the "menu error: " lead).
[[nodiscard]] Result<platform::Accelerator> parse_accelerator(std::string_view text);

}  // namespace orvik::services::menu
