/*
 * Keeps one DesktopThemeWatch for the process, holding a reading of three desktop sources: the
 * toolkit's prefer-dark setting and theme name, read at construction, and the portal's colour
 * scheme, read once the session-bus proxy is ready and then followed through its SettingChanged
 * signal. Each source copies the current reading, changes its own field and hands the copy to
 * update, which stores it and notifies subscribers only when some field differs; set_app_theme
 * notifies the same way. apply_theme records a window's dark flag as object data and pushes it to
 * the X11 frame and the toolkit's prefer-dark setting.
 */
#include "platform/gtk/gtk_theme.hpp"

#include <gdk/gdkx.h>

#include <optional>

namespace orvik::platform::gtk {
namespace {

constexpr const char* appearance_namespace = "org.freedesktop.appearance";
constexpr const char* colour_scheme_key = "color-scheme";

// The portal wraps the value in one or two variants, depending on its version.
std::optional<std::uint32_t> colour_scheme_of(GVariant* value) {
  // The extra reference lets the loop unref each level the same way; a variant holding a variant
  // holding a uint32 is unwrapped twice, and the caller's reference is untouched.
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  std::optional<std::uint32_t> scheme;
  // A value of any other type gives no scheme, which update counts as a change if the stored
  // reading had one.
  if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(current);
  g_variant_unref(current);
  return scheme;
}

std::string theme_name() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

// Whether the frame variant still has to be set once the window is realized.
void set_frame_variant(GtkWidget* window) {
  GdkWindow* native = gtk_widget_get_window(window);
  // Only a realized X11 window has a frame variant to set; an unrealized window gets it from the
  // realize handler that apply_theme connects.
  if (!native || !GDK_IS_X11_WINDOW(native)) return;
  // A window never passed to apply_theme reads zero here, so it gets the light variant.
  const auto dark = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(window), "orvik-dark-frame"));
  gdk_x11_window_set_theme_variant(native, const_cast<char*>(dark ? "dark" : "light"));
}

}  // namespace

DesktopThemeWatch& DesktopThemeWatch::instance() {
  static auto* watch = new DesktopThemeWatch();  // lives as long as the toolkit
  return *watch;
}

DesktopThemeWatch::DesktopThemeWatch() {
  // Read before any window applies its theme: the preference this program sets is not the desktop's.
  gboolean prefer_dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  reading_.prefer_dark_theme = prefer_dark;
  reading_.theme_name = theme_name();
  // The watch is never freed, so the this handed to this handler and to the async proxy callback
  // below stays valid.
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name", G_CALLBACK(on_theme_name), this);
  // The proxy arrives later on the main loop, so until then the reading has no portal colour
  // scheme; the value is fetched by the explicit Read call in on_portal_ready.
  g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                           "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                           "org.freedesktop.portal.Settings", nullptr, on_portal_ready, this);
}

DesktopThemeWatch::Subscription DesktopThemeWatch::subscribe(std::function<void()> changed) {
  // Ids start at 1 and only grow, so an id already erased is not handed out again.
  const Subscription id = next_++;
  subscribers_.emplace(id, std::move(changed));
  return id;
}

void DesktopThemeWatch::unsubscribe(Subscription subscription) {
  subscribers_.erase(subscription);
}

void DesktopThemeWatch::update(DesktopThemeReading reading) {
  // A reading equal to the stored one, such as a SettingChanged that repeats the current scheme,
  // notifies nobody.
  if (reading.portal_color_scheme == reading_.portal_color_scheme && reading.theme_name == reading_.theme_name &&
      reading.prefer_dark_theme == reading_.prefer_dark_theme) {
    return;
  }
  reading_ = std::move(reading);
  notify();
}

void DesktopThemeWatch::set_app_theme(std::optional<Theme> theme) {
  if (theme == app_theme_) return;
  app_theme_ = theme;
  notify();
}

void DesktopThemeWatch::notify() {
  // A subscriber may unsubscribe while it runs.
  auto subscribers = subscribers_;
  // Each id is checked against the live map, so a subscriber removed by an earlier callback in the
  // same round is skipped, and one added during the round runs only from the next notify.
  for (auto& [id, changed] : subscribers) {
    if (subscribers_.contains(id)) changed();
  }
}

void DesktopThemeWatch::on_portal_ready(GObject*, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<DesktopThemeWatch*>(data);
  self->portal_ = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  // The error is discarded, and with no proxy no read is made and no signal is watched.
  if (!self->portal_) return;  // no session bus: the toolkit's settings decide
  g_signal_connect(self->portal_, "g-signal", G_CALLBACK(on_portal_signal), self);
  // Asks for the appearance colour scheme with a 2000 ms timeout; on_portal_read takes the reply.
  g_dbus_proxy_call(self->portal_, "Read", g_variant_new("(ss)", appearance_namespace, colour_scheme_key),
                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, on_portal_read, self);
}

void DesktopThemeWatch::on_portal_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* self = static_cast<DesktopThemeWatch*>(data);
  GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
  if (!reply) return;  // no portal answers
  GVariant* value = nullptr;
  // The reply is a tuple around one variant; this takes a reference to it, released below once
  // colour_scheme_of has taken its own.
  g_variant_get(reply, "(v)", &value);
  // Starting from a copy keeps the theme name and prefer-dark fields as they are.
  auto reading = self->reading_;
  reading.portal_color_scheme = colour_scheme_of(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  self->update(std::move(reading));
}

void DesktopThemeWatch::on_portal_signal(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer data) {
  auto* self = static_cast<DesktopThemeWatch*>(data);
  // The type check makes the g_variant_get below match its format; other signals and other
  // payloads are ignored.
  if (g_strcmp0(signal, "SettingChanged") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const gchar* name_space = nullptr;
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The &s formats borrow both strings from parameters, so only value needs releasing.
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
  if (g_strcmp0(name_space, appearance_namespace) == 0 && g_strcmp0(key, colour_scheme_key) == 0) {
    auto reading = self->reading_;
    reading.portal_color_scheme = colour_scheme_of(value);
    self->update(std::move(reading));
  }
  g_variant_unref(value);
}

void DesktopThemeWatch::on_theme_name(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<DesktopThemeWatch*>(data);
  auto reading = self->reading_;
  reading.theme_name = theme_name();
  self->update(std::move(reading));
}

void apply_theme(GtkWidget* window, Theme theme) {
  const bool dark = theme == Theme::dark;
  // Stored even before realization, so set_frame_variant reads the latest theme whenever it runs.
  g_object_set_data(G_OBJECT(window), "orvik-dark-frame", GINT_TO_POINTER(dark ? 1 : 0));
  if (gtk_widget_get_realized(window)) {
    set_frame_variant(window);
  } else if (!g_object_get_data(G_OBJECT(window), "orvik-frame-on-realize")) {
    g_object_set_data(G_OBJECT(window), "orvik-frame-on-realize", GINT_TO_POINTER(1));
    g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) { set_frame_variant(widget); }),
                     nullptr);
  }
  // The engine derives the pages' colour scheme from the toolkit's dark preference.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace orvik::platform::gtk
