/*
 * Sets the program name before the toolkit starts, then restores it unchanged as the window class.
 */
#include "platform/gtk/gtk_program_identity.hpp"

#include <gtk/gtk.h>

namespace orvik::platform::gtk {

void set_program_identity(const std::string& identifier) { g_set_prgname(identifier.c_str()); }

void keep_program_class() {
  if (const char* name = g_get_prgname()) gdk_set_program_class(name);
}

}  // namespace orvik::platform::gtk
