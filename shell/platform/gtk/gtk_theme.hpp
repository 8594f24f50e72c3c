#pragma once
// The desktop's light or dark preference, followed as it changes, and a window's theme applied
// to its frame and to the colour scheme its pages see.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>

#include "platform/rules/theme_rules.hpp"

namespace orvik::platform::gtk {

// Reads the desktop portal's colour scheme (asynchronously; until a portal answers, or when none
// does, the toolkit's settings stand alone) and watches it and the toolkit's theme name.
class DesktopThemeWatch {
 public:
  using Subscription = unsigned;

  // The one watch of the process, made on first use (UI thread).
  static DesktopThemeWatch& instance();

  const DesktopThemeReading& reading() const { return reading_; }
  // The application-wide theme, which a window without a theme of its own follows before the
  // desktop's; none: the desktop decides.
  std::optional<Theme> app_theme() const { return app_theme_; }
  void set_app_theme(std::optional<Theme> theme);
  // `changed` runs on the UI thread after every change of the reading or of the application's theme.
  Subscription subscribe(std::function<void()> changed);
  void unsubscribe(Subscription subscription);

  DesktopThemeWatch(const DesktopThemeWatch&) = delete;
  DesktopThemeWatch& operator=(const DesktopThemeWatch&) = delete;

 private:
  DesktopThemeWatch();
  void update(DesktopThemeReading reading);
  void notify();

  static void on_portal_ready(GObject*, GAsyncResult* result, gpointer data);
  static void on_portal_read(GObject* source, GAsyncResult* result, gpointer data);
  static void on_portal_signal(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer data);
  static void on_theme_name(GObject*, GParamSpec*, gpointer data);

  DesktopThemeReading reading_;
  std::optional<Theme> app_theme_;
  GDBusProxy* portal_ = nullptr;
  Subscription next_ = 1;
  std::map<Subscription, std::function<void()>> subscribers_;
};

// Gives the window's frame the dark or light variant and makes the toolkit's colour scheme, which
// the engine hands to pages as `prefers-color-scheme`, follow the theme. The scheme is the
// process's: with windows of different themes, the latest applied wins.
void apply_theme(GtkWidget* window, Theme theme);

}  // namespace orvik::platform::gtk
