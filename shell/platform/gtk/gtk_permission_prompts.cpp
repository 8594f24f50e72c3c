/*
 * Answers a web view's permission requests from answers remembered per origin, and asks the user
 * with a modal dialog when none is stored. Each request is mapped to a list of Permission values,
 * and decide_permission picks the origin to ask about from the committed and active addresses. The
 * answer is saved before the request is allowed or denied. A PermissionAnswers store hangs on each
 * view as object data, and the request, query and dialog paths all read it. Separately, the web
 * context receives the stored notification answers each time it asks, and a click on a
 * notification brings the view's window forward.
 */
#include "platform/gtk/gtk_permission_prompts.hpp"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/browsing/permission_answers.hpp"
#include "platform/browsing/showing_page.hpp"
#include "web/origin.hpp"
#include "platform/gtk/gtk_showing_page.hpp"

namespace orvik::platform::gtk {

namespace {

using browsing::Permission;
using browsing::PermissionAnswer;
using browsing::PermissionAnswers;

constexpr const char* answers_key = "orvik-permission-answers";

// Assumes the answers are already stored on this view; attach_permission_prompts stores them
// before it connects any handler that calls this.
PermissionAnswers& answers_of(WebKitWebView* view) {
  return *static_cast<PermissionAnswers*>(g_object_get_data(G_OBJECT(view), answers_key));
}

// What the engine asks for, in the terms the user answers; empty for a request this client
// leaves to the engine's own default.
std::vector<Permission> permissions_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return {Permission::notifications};
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return {Permission::geolocation};
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return {Permission::clipboard_read};
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return {Permission::media_key_system};
  // A media request can name several devices, and each one maps to its own permission: video or
  // screen capture count as camera, and audio counts as microphone. A request for camera and
  // microphone yields two entries. A request naming none of the three yields an empty list, which
  // is left to the engine.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    std::vector<Permission> permissions;
    if (webkit_user_media_permission_is_for_video_device(media) || webkit_user_media_permission_is_for_display_device(media)) {
      permissions.push_back(Permission::camera);
    }
    if (webkit_user_media_permission_is_for_audio_device(media)) permissions.push_back(Permission::microphone);
    return permissions;
  }
  return {};
}

// Matches a query's name against each permission's key. The plain name clipboard also means
// clipboard reading. Any other name gives nothing.
std::optional<Permission> permission_named(std::string_view name) {
  for (Permission permission : {Permission::notifications, Permission::camera, Permission::microphone,
                                Permission::geolocation, Permission::clipboard_read, Permission::media_key_system}) {
    if (browsing::permission_key(permission) == name) return permission;
  }
  if (name == "clipboard") return Permission::clipboard_read;
  return std::nullopt;
}

// Only web pages are ever asked about; the client's own content and other schemes are not.
std::optional<std::string> asking_origin(const char* uri) {
  if (!uri || !(g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://"))) return std::nullopt;
  return web::origin_of(uri);
}

// Any answer other than allow denies the request.
void settle(WebKitPermissionRequest* request, PermissionAnswer answer) {
  if (answer == PermissionAnswer::allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

// A failure to store is only written to standard error; the callers still settle the request with
// the answer.
void remember(WebKitWebView* view, const std::string& origin, const std::vector<Permission>& permissions,
              PermissionAnswer answer) {
  if (auto stored = answers_of(view).remember(origin, permissions, answer); !stored) {
    std::fprintf(stderr, "cannot remember a permission answer: %s\n", stored.error().c_str());
  }
}

// Holds what the dialog's response handler needs. The view and the request are referenced so both
// outlive the non-blocking dialog; the handler releases them and deletes the Prompt.
struct Prompt {
  WebKitWebView* view;  // referenced while the dialog is up
  WebKitPermissionRequest* request;  // referenced
  std::string origin;
  std::vector<Permission> permissions;
};

// Shows the question modally over the view's top-level window when that is a window, otherwise
// with no parent, and returns at once; the answer arrives later on the response signal. Block is
// the default response, so pressing Enter refuses.
void ask(WebKitWebView* view, WebKitPermissionRequest* request, const std::string& origin,
         const std::vector<Permission>& permissions) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                             static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                             browsing::permission_question(origin, permissions).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Permission request");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Your answer is remembered for this site.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Block", GTK_RESPONSE_REJECT, "_Allow", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  auto* prompt = new Prompt{WEBKIT_WEB_VIEW(g_object_ref(view)), WEBKIT_PERMISSION_REQUEST(g_object_ref(request)),
                            origin, permissions};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* answered, gint response, gpointer data) {
                     auto* asked = static_cast<Prompt*>(data);
                     // Only the two buttons count as an answer to remember; closing the dialog or
                     // pressing Escape gives a different response code.
                     if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_REJECT) {
                       const auto answer = response == GTK_RESPONSE_ACCEPT ? PermissionAnswer::allow : PermissionAnswer::block;
                       remember(asked->view, asked->origin, asked->permissions, answer);
                       settle(asked->request, answer);
                     } else {
                       // Dismissed without an answer: refused this time, asked again next time.
                       webkit_permission_request_deny(asked->request);
                     }
                     // References are dropped only after the request is settled. The dialog is
                     // destroyed last, from within its own response handler.
                     g_object_unref(asked->request);
                     g_object_unref(asked->view);
                     delete asked;
                     gtk_widget_destroy(GTK_WIDGET(answered));
                   }), prompt);
  gtk_widget_show(dialog);
}

std::optional<PermissionAnswer> test_answer() {
  // The variable is read on every request. A value other than allow or block is ignored, and the
  // dialog is shown.
  const char* hook = g_getenv(permission_answer_variable);
  if (!hook) return std::nullopt;
  if (g_strcmp0(hook, "allow") == 0) return PermissionAnswer::allow;
  if (g_strcmp0(hook, "block") == 0) return PermissionAnswer::block;
  return std::nullopt;
}

// Every request is the showing document's (the main frame's committed address), never that of the
// address the view is loading: a page that sends the view to another site asks as itself, or
// not at all while the view is on its way.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // Both addresses go to decide_permission: the committed one names the document that asked, and
  // the active one is where the view may be going. A null active address is passed on as empty.
  const std::string committed = committed_uri(view);
  const char* active = webkit_web_view_get_uri(view);
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    // Listing devices with their names follows the camera and microphone answers; never asked.
    const auto verdict = browsing::decide_permission(committed, active ? active : "", [view](std::string_view origin) {
      // The lookup reports allow for an origin with camera or microphone allowed, and no answer
      // otherwise; any verdict but allow blocks.
      const bool allowed = answers_of(view).find(origin, Permission::camera) == PermissionAnswer::allow ||
                           answers_of(view).find(origin, Permission::microphone) == PermissionAnswer::allow;
      return allowed ? std::optional(PermissionAnswer::allow) : std::nullopt;
    });
    settle(request, verdict.decision == browsing::PermissionDecision::allow ? PermissionAnswer::allow : PermissionAnswer::block);
    return TRUE;
  }
  const auto permissions = permissions_of(request);
  // Returning FALSE lets the engine apply its own default to requests this client does not map.
  if (permissions.empty()) return FALSE;
  // find_all looks up one stored answer for the whole set of permissions. The verdict's origin is
  // the one asked about and remembered below.
  const auto verdict = browsing::decide_permission(committed, active ? active : "", [view, &permissions](std::string_view origin) {
    return answers_of(view).find_all(origin, permissions);
  });
  switch (verdict.decision) {
    case browsing::PermissionDecision::allow: settle(request, PermissionAnswer::allow); return TRUE;
    case browsing::PermissionDecision::block: settle(request, PermissionAnswer::block); return TRUE;
    case browsing::PermissionDecision::ask: break;
  }
  // The test hook answers before any dialog appears, and its answer is remembered just as a click
  // would be.
  if (auto hooked = test_answer()) {
    remember(view, verdict.origin, permissions, *hooked);
    settle(request, *hooked);
    return TRUE;
  }
  // Returning TRUE tells the engine the request is handled. It stays pending until the dialog's
  // response handler allows or denies it.
  ask(view, request, verdict.origin, permissions);
  return TRUE;
}

// navigator.permissions.query() reads the remembered answers.
gboolean on_query_permission_state(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
  const auto permission = permission_named(webkit_permission_state_query_get_name(query));
  // Names not mapped here return FALSE, which leaves the query to the engine.
  if (!permission) return FALSE;
  WebKitSecurityOrigin* security_origin = webkit_permission_state_query_get_security_origin(query);
  // The engine's string is freed only after asking_origin has built its own string from it.
  gchar* text = security_origin ? webkit_security_origin_to_string(security_origin) : nullptr;
  const auto origin = asking_origin(text);
  g_free(text);
  // Without a web origin the state stays denied. With one, no stored answer reads as prompt, allow
  // reads as granted, and block reads as denied.
  WebKitPermissionState state = WEBKIT_PERMISSION_STATE_DENIED;
  if (origin) {
    const auto answer = answers_of(view).find(*origin, *permission);
    state = !answer ? WEBKIT_PERMISSION_STATE_PROMPT
                    : *answer == PermissionAnswer::allow ? WEBKIT_PERMISSION_STATE_GRANTED : WEBKIT_PERMISSION_STATE_DENIED;
  }
  webkit_permission_state_query_finish(query, state);
  return TRUE;
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  // g_signal_connect_object ties the click handler to the view, so it is disconnected when the
  // view is finalized and never presents the window of a view that is gone.
  g_signal_connect_object(notification, "clicked", G_CALLBACK(+[](WebKitNotification*, gpointer data) {
                            GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(data));
                            if (GTK_IS_WINDOW(toplevel)) gtk_window_present(GTK_WINDOW(toplevel));
                          }), view, GConnectFlags{});
  return FALSE;  // the engine shows it through the desktop's notification service
}

GList* security_origins(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  // Prepending puts the origins in reverse order. The caller owns the list and each origin in it.
  for (const auto& origin : origins) list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  return list;
}

}  // namespace

// The path is copied to the heap for the handler, and the closure's destroy notifier frees it when
// the handler is disconnected or the context goes. Each emission builds a fresh PermissionAnswers
// from the path.
void load_notification_answers(WebKitWebContext* context, const std::filesystem::path& answers_file) {
  // The engine asks for them each time it starts a web process.
  auto* file = new std::filesystem::path(answers_file);
  g_signal_connect_data(context, "initialize-notification-permissions",
                        G_CALLBACK(+[](WebKitWebContext* asking, gpointer data) {
                          PermissionAnswers answers(*static_cast<std::filesystem::path*>(data));
                          GList* allowed = security_origins(answers.origins(Permission::notifications, PermissionAnswer::allow));
                          GList* blocked = security_origins(answers.origins(Permission::notifications, PermissionAnswer::block));
                          webkit_web_context_initialize_notification_permissions(asking, allowed, blocked);
                          // Both lists and their origins are released right after the engine has
                          // been given them.
                          g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
                          g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
                        }),
                        file, +[](gpointer data, GClosure*) { delete static_cast<std::filesystem::path*>(data); },
                        GConnectFlags{});
}

void attach_permission_prompts(WebKitWebView* view, const std::filesystem::path& answers_file) {
  // The store goes onto the view before any handler is connected, because every handler reads it
  // through answers_of; it is deleted with the view.
  g_object_set_data_full(G_OBJECT(view), answers_key, new PermissionAnswers(answers_file),
                         +[](gpointer data) { delete static_cast<PermissionAnswers*>(data); });
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

}  // namespace orvik::platform::gtk
