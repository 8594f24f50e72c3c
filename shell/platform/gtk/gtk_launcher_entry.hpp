#pragma once
// Badge counts and progress for the desktop's docks: the launcher-entry signal on the session
// bus, which docks and panels read for the desktop entry it names. Without a session bus nothing
// is sent, as on a desktop whose dock shows neither.

#include <cstdint>
#include <optional>
#include <string>

namespace orvik::platform::gtk {

struct LauncherEntryUpdate {
  std::optional<std::int64_t> count;    // none: no badge
  std::optional<double> progress;       // 0 to 1; none: no progress bar
};

// `desktop_file_id`: the desktop entry's file name ("tz.example.app.desktop").
void send_launcher_entry_update(const std::string& desktop_file_id, const LauncherEntryUpdate& update);

}  // namespace orvik::platform::gtk
