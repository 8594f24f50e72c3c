/*
 * Opens an address in the desktop's default handler, or runs the program named by the opener
 * variable with it, printing any failure to standard error.
 */
#include "platform/gtk/gtk_external_opener.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace orvik::platform::gtk {

void open_in_default_browser(const std::string& url) {
  GError* error = nullptr;
  // An unset or empty variable falls back to the default handler.
  if (const char* opener = g_getenv(external_opener_variable); opener && *opener) {
    // No shell: the address is one argument whatever it holds.
    const char* argv[] = {opener, url.c_str(), nullptr};
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
  } else {
    g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  }
  if (error) {
    std::fprintf(stderr, "cannot open %s in the default browser: %s\n", url.c_str(), error->message);
    g_error_free(error);
  }
}

}  // namespace orvik::platform::gtk
