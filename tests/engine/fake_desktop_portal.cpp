/*
 * Starts a private dbus-daemon whose socket lives in a fresh temporary folder, connects to it, and
 * serves an object at /org/freedesktop/portal/desktop that answers Settings Read and ReadOne for
 * the appearance colour-scheme key alone. The object is registered and the portal name requested
 * while the Service's context is thread-default, so method calls are dispatched on that context,
 * which a dedicated thread then runs. The scheme is an atomic, because set_colour_scheme writes it
 * from the caller's thread while on_call reads it on the service thread. The destructor stops and
 * joins that thread before releasing anything, then terminates the daemon and removes the folder.
 */
#include "fake_desktop_portal.hpp"

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace orvik::engine_test {
namespace {

// node->interfaces[0] below refers to this interface, so it must stay the first one.
constexpr const char* portal_xml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>)";

}  // namespace

// The portal object on its own main loop thread.
struct FakeDesktopPortal::Service {
  // Written by the caller through set_colour_scheme and read on the service thread by on_call.
  std::atomic<std::uint32_t> scheme{0};
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GDBusConnection* connection = nullptr;
  std::thread thread;

  // Both Read and ReadOne arrive here; any other pair, such as ("org.freedesktop.appearance",
  // "accent-color"), gets the NotFound error.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<Service*>(data);
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    // The &s format borrows the strings from parameters instead of copying them.
    g_variant_get(parameters, "(&s&s)", &name_space, &key);
    if (g_strcmp0(name_space, "org.freedesktop.appearance") != 0 || g_strcmp0(key, "color-scheme") != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "not found");
      return;
    }
    GVariant* value = g_variant_new_uint32(self->scheme.load());
    // Read wraps the value twice, ReadOne once.
    if (g_strcmp0(method, "Read") == 0) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }
};

FakeDesktopPortal::FakeDesktopPortal(std::uint32_t colour_scheme) {
  // mkdtemp rewrites the XXXXXX in place, so the array must be writable.
  char folder_template[] = "/tmp/orvik-portal-XXXXXX";
  if (!mkdtemp(folder_template)) throw std::runtime_error("no temporary folder");
  folder_ = folder_template;
  const std::string socket = (folder_ / "bus").string();
  address_ = "unix:path=" + socket;
  // The child replaces itself with the daemon; it exits with 127 only if exec fails.
  bus_ = fork();
  if (bus_ == 0) {
    const std::string listen = "--address=" + address_;
    execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // The socket file appears only once the daemon listens, and a connection attempt may still fail,
  // so both are retried every 50 ms for up to ten seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  GDBusConnection* connection = nullptr;
  while (!connection) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the test bus did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(socket)) continue;
    // The message-bus flag makes the connection register with the daemon, which is needed before
    // it can own a name.
    connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }

  service_ = std::make_unique<Service>();
  service_->scheme = colour_scheme;
  service_->connection = connection;
  // Pushing the context first makes the registration's callbacks run on the service thread rather
  // than on the caller's.
  g_main_context_push_thread_default(service_->context);
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(portal_xml, nullptr);
  // Static, because the table must outlive the registration.
  static const GDBusInterfaceVTable vtable{Service::on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(connection, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable,
                                    service_.get(), nullptr, nullptr);
  g_dbus_node_info_unref(node);
  // Takes the portal's well-known name so that clients can reach it; the reply is dropped unread.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      nullptr);
  if (reply) g_variant_unref(reply);
  g_main_context_pop_thread_default(service_->context);
  service_->thread = std::thread([service = service_.get()] {
    g_main_context_push_thread_default(service->context);
    g_main_loop_run(service->loop);
    g_main_context_pop_thread_default(service->context);
  });
}

FakeDesktopPortal::~FakeDesktopPortal() {
  if (service_) {
    // The loop is stopped and the thread joined before anything it uses is released.
    g_main_loop_quit(service_->loop);
    service_->thread.join();
    g_object_unref(service_->connection);
    g_main_loop_unref(service_->loop);
    g_main_context_unref(service_->context);
  }
  if (bus_ > 0) {
    kill(bus_, SIGTERM);
    waitpid(bus_, nullptr, 0);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void FakeDesktopPortal::set_colour_scheme(std::uint32_t colour_scheme) {
  // Stored before the signal goes out, so that a Read prompted by the signal already sees the new
  // value.
  service_->scheme = colour_scheme;
  g_dbus_connection_emit_signal(service_->connection, nullptr, "/org/freedesktop/portal/desktop",
                                "org.freedesktop.portal.Settings", "SettingChanged",
                                g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                              g_variant_new_uint32(colour_scheme)),
                                nullptr);
  // Flushing sends the signal before returning, so a test can start waiting right away.
  g_dbus_connection_flush_sync(service_->connection, nullptr, nullptr);
}

}  // namespace orvik::engine_test
