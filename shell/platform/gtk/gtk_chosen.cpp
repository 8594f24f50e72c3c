// Built into the program when ORVIK_BACKEND is `gtk`.

#include "platform/gtk/gtk_backend.hpp"
#include "platform/gtk/gtk_program_identity.hpp"
#include "platform/gtk/gtk_launcher_entry.hpp"

namespace orvik::platform {

std::unique_ptr<Platform> make_chosen_backend(const BackendSettings& settings) {
  // Docks match the window to the desktop entry named after the identifier; the name is set
  // before the toolkit starts.
  gtk::set_program_identity(settings.program_identifier);
  gtk::LauncherEntry::instance().set_desktop_file_id(settings.program_identifier + ".desktop");
  return make_gtk_backend();
}

}  // namespace orvik::platform
