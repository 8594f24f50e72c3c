#pragma once
// Names the program to the desktop after the application identifier: the Wayland application id
// and both halves of the X11 WM_CLASS become the identifier, so that docks and launchers group
// the window under the desktop entry of the same name (its StartupWMClass).

#include <string>

namespace orvik::platform::gtk {

// Before the toolkit starts: sets the program name that the window's identity is made from.
void set_program_identity(const std::string& identifier);

// After the toolkit started (it derives a capitalised class from the name): makes the class the
// program name, unchanged.
void keep_program_class();

}  // namespace orvik::platform::gtk
