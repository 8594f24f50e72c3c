/*
 * Attaches an object to a web view that turns the engine's load failures, its commits, the network
 * monitor's changes and its own retry timer into calls on OfflineRecovery, then carries out the
 * steps those calls return. Engine errors are first sorted into a LoadFailureKind by GError domain
 * and code, and certificate failures get a readable message naming the host. One Recovery lives
 * per view, held as object data. The view's destroy signal drops it, which removes its timer and
 * disconnects every handler it set up. All callbacks run on the main loop and share the timer id
 * and the last known network state.
 */
#include "platform/gtk/gtk_offline_recovery.hpp"

#include <gio/gio.h>

#include <string_view>

#include "platform/offline/offline_page_link.hpp"
#include "platform/offline/offline_recovery.hpp"
#include "platform/gtk/gtk_showing_page.hpp"

namespace orvik::platform::gtk {
namespace {

// Object-data key under which the view holds its Recovery: attach_offline_recovery sets it, and
// the destroy handler clears it, which runs the deleter.
constexpr const char* recovery_key = "orvik-offline-recovery";

// Sorts by domain first, then by code within the GIO and engine network domains; any domain not
// listed gives other. Example: a G_IO_ERROR with G_IO_ERROR_HOST_UNREACHABLE gives
// network_unreachable, while a G_IO_ERROR code not listed gives transport.
LoadFailureKind kind_of(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return LoadFailureKind::name_resolution;
  if (error->domain == G_TLS_ERROR) return LoadFailureKind::tls;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CANCELLED: return LoadFailureKind::cancelled;
      case G_IO_ERROR_CONNECTION_REFUSED: return LoadFailureKind::connection_refused;
      case G_IO_ERROR_CONNECTION_CLOSED: return LoadFailureKind::connection_reset;  // also "broken pipe"
      case G_IO_ERROR_TIMED_OUT: return LoadFailureKind::timed_out;
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return LoadFailureKind::network_unreachable;
      default: return LoadFailureKind::transport;
    }
  }
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return LoadFailureKind::cancelled;
      case WEBKIT_NETWORK_ERROR_FAILED:
      case WEBKIT_NETWORK_ERROR_TRANSPORT: return LoadFailureKind::transport;
      default: return LoadFailureKind::other;  // unknown protocol, missing file, download
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) return LoadFailureKind::policy;
  return LoadFailureKind::other;
}

// The user sees why the secure connection was refused; the certificate is never accepted anyway.
std::string tls_message(const char* uri, GTlsCertificateFlags errors) {
  // Reasons are joined in the fixed order of the add calls below, separated by commas, and unset
  // flags add nothing. With only UNKNOWN_CA and EXPIRED set, the text reads "issuer not trusted,
  // expired".
  std::string reasons;
  const auto add = [&](GTlsCertificateFlags flag, const char* text) {
    if (!(errors & flag)) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += text;
  };
  add(G_TLS_CERTIFICATE_UNKNOWN_CA, "issuer not trusted");
  add(G_TLS_CERTIFICATE_BAD_IDENTITY, "issued for another site");
  add(G_TLS_CERTIFICATE_NOT_ACTIVATED, "not valid yet");
  add(G_TLS_CERTIFICATE_EXPIRED, "expired");
  add(G_TLS_CERTIFICATE_REVOKED, "revoked");
  add(G_TLS_CERTIFICATE_INSECURE, "insecure algorithm");
  add(G_TLS_CERTIFICATE_GENERIC_ERROR, "invalid");
  std::string message = "The secure connection to ";
  // The host alone names the site when the address parses and has one; otherwise the whole address
  // is shown. The parenthesised list is left off when none of the listed flags is set.
  g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  const char* host = parsed ? g_uri_get_host(parsed) : nullptr;
  message += host ? host : uri;
  message += " failed: its certificate is not trusted";
  if (!reasons.empty()) message += " (" + reasons + ")";
  return message;
}

// Per-view recovery state: the portable rules, a reference to the default network monitor, its
// last known availability, and the id of the pending retry timer (zero when none). It is not
// copyable because its address is the user data of every handler and of the timer.
class Recovery {
 public:
  Recovery(WebKitWebView* view, std::string offline_page)
      : view_(view), rules_(std::move(offline_page)), monitor_(g_network_monitor_get_default()) {
    // The default monitor is shared, so this extra reference keeps it alive until the destructor
    // drops it. Availability is read now so that a later network-changed counts only as a change
    // from unavailable to available.
    g_object_ref(monitor_);
    network_available_ = g_network_monitor_get_network_available(monitor_);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    network_handler_ = g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
  }

  // Teardown order: the timer goes first, so on_retry_timer cannot fire on a deleted object. The
  // monitor handler goes before the monitor reference does, and then every view handler that
  // carries this object as data.
  ~Recovery() {
    disarm();
    g_signal_handler_disconnect(monitor_, network_handler_);
    g_object_unref(monitor_);
    g_signal_handlers_disconnect_by_data(view_, this);
  }

  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

 private:
  // The gboolean goes back to the engine: TRUE when the rules report the failure handled, so the
  // engine does not go on with its own handling.
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<Recovery*>(data);
    return self->carry_out(self->rules_.on_load_failed({uri, kind_of(error), error->message}, now()));
  }

  // Certificate failures come on their own signal with flags instead of a GError, so the kind is
  // fixed to tls and the message is built from the flags.
  static gboolean on_tls_failed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags errors,
                                gpointer data) {
    auto* self = static_cast<Recovery*>(data);
    return self->carry_out(
        self->rules_.on_load_failed({uri, LoadFailureKind::tls, tls_message(uri, errors)}, now()));
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // Only a commit matters to the rules. It reports the address now shown, or an empty string
    // when the view has none.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<Recovery*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    self->carry_out(self->rules_.on_committed(uri ? uri : ""));
  }

  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
    auto* self = static_cast<Recovery*>(data);
    // Only a change from unavailable to available reaches the rules; a repeated available report,
    // or any loss of network, just updates the stored state.
    const bool came_back = available && !self->network_available_;
    self->network_available_ = available;
    if (came_back) self->carry_out(self->rules_.on_network_available(now()));
  }

  static gboolean on_retry_timer(gpointer data) {
    auto* self = static_cast<Recovery*>(data);
    // The source ends by returning G_SOURCE_REMOVE, so its id is cleared first; otherwise a disarm
    // inside carry_out would remove the source that is being dispatched.
    self->timer_ = 0;
    self->carry_out(self->rules_.on_retry_due(now()));
    return G_SOURCE_REMOVE;
  }

  static OfflineRecovery::Clock::time_point now() { return OfflineRecovery::Clock::now(); }

  // Steps run in a fixed order: cancel or re-arm the retry, load an address, then replace the
  // location by script. Arming removes any pending timer first, so at most one retry is ever
  // pending. g_timeout_add reads the arm_retry count as milliseconds; a count of 5000 fires once
  // after five seconds.
  gboolean carry_out(const RecoverySteps& steps) {
    if (steps.cancel_retry) disarm();
    if (steps.arm_retry) {
      disarm();
      timer_ = g_timeout_add(static_cast<guint>(steps.arm_retry->count()), on_retry_timer, this);
    }
    if (steps.load) load_as_client(view_, *steps.load);
    if (steps.replace) {
      // Replacement runs script in the page instead of loading, with no callback and no result
      // awaited.
      const std::string script = replace_location_script(*steps.replace);
      webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr,
                                          nullptr, nullptr, nullptr, nullptr);
    }
    return steps.handled ? TRUE : FALSE;
  }

  void disarm() {
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }

  WebKitWebView* view_;
  OfflineRecovery rules_;
  GNetworkMonitor* monitor_;
  gulong network_handler_ = 0;
  bool network_available_ = true;
  guint timer_ = 0;
};

}  // namespace

// The view's object data owns the Recovery. Its deleter runs when the key is cleared or when the
// object is finalized, whichever comes first.
void attach_offline_recovery(WebKitWebView* view, std::string offline_page) {
  auto* recovery = new Recovery(view, std::move(offline_page));
  g_object_set_data_full(G_OBJECT(view), recovery_key, recovery,
                         [](gpointer data) { delete static_cast<Recovery*>(data); });
  // The widget's destruction, not the object's last reference, ends the recovery: the engine may
  // hold the view a little longer, and nothing may be retried in a window that is gone.
  g_signal_connect(view, "destroy",
                   G_CALLBACK(+[](GtkWidget* widget, gpointer) { g_object_set_data(G_OBJECT(widget), recovery_key, nullptr); }),
                   nullptr);
}

}  // namespace orvik::platform::gtk
