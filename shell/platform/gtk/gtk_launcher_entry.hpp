#pragma once
// Badge counts and progress for the desktop's docks: the launcher-entry signal on the session
// bus, which docks and panels read for the desktop entry it names. Without a session bus nothing
// is sent, as on a desktop whose dock shows neither.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace orvik::platform::gtk {

struct LauncherEntryUpdate {
  std::optional<std::int64_t> count;    // none: no badge
  std::optional<double> progress;       // 0 to 1; none: no progress bar
};

// `desktop_file_id`: the desktop entry's file name ("tz.example.app.desktop").
void send_launcher_entry_update(const std::string& desktop_file_id, const LauncherEntryUpdate& update);

// The program's one launcher entry: every window's badge and progress changes land on it, so the
// last change of any window holds. Used on the UI thread only.
class LauncherEntry {
 public:
  static LauncherEntry& instance();
  // The desktop entry docks know the program by; set once, before the first window. Until it is
  // set, changes are kept but not sent.
  void set_desktop_file_id(std::string desktop_file_id) { desktop_file_id_ = std::move(desktop_file_id); }
  void set_count(std::optional<std::int64_t> count);
  void set_progress(std::optional<double> progress);

 private:
  LauncherEntry() = default;
  void send() const;

  std::string desktop_file_id_;
  LauncherEntryUpdate state_;
};

}  // namespace orvik::platform::gtk
