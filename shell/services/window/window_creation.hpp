#pragma once
// Creating a window with its web view from a window entry a page sent: the label must be free
// among windows and web views. The shell's creation announces "orvik://window-created" and
// "orvik://webview-created", once each.

#include "bridge/command_table.hpp"
#include "config/window_entry.hpp"
#include "services/family_services.hpp"

namespace orvik::services::window {

[[nodiscard]] bridge::CommandResult create_window_from_entry(const FamilyServices& services,
                                                             const config::WindowEntry& entry);

}  // namespace orvik::services::window
