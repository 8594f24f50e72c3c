#include "platform/gtk/gtk_launcher_entry.hpp"

#include <gio/gio.h>

namespace orvik::platform::gtk {

void send_launcher_entry_update(const std::string& desktop_file_id, const LauncherEntryUpdate& update) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // An absent count or progress is sent as 0 with its visible flag false, so the dock hides it.
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(update.count.value_or(0)));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(update.count.has_value()));
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(update.progress.value_or(0)));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(update.progress.has_value()));
  const std::string uri = "application://" + desktop_file_id;
  g_dbus_connection_emit_signal(bus, nullptr, "/", "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
  // Flushed so the signal is written out before the bus reference is dropped.
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
}

LauncherEntry& LauncherEntry::instance() {
  static LauncherEntry entry;
  return entry;
}

void LauncherEntry::set_count(std::optional<std::int64_t> count) {
  state_.count = count;
  send();
}

void LauncherEntry::set_progress(std::optional<double> progress) {
  state_.progress = progress;
  send();
}

void LauncherEntry::send() const {
  if (!desktop_file_id_.empty()) send_launcher_entry_update(desktop_file_id_, state_);
}

}  // namespace orvik::platform::gtk
