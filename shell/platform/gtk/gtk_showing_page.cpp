/*
 * Attaches a ShowingPage record to each tracked web view as object data, freed with the view, and
 * keeps it current from two signal handlers. On each main-frame commit, the load-changed handler
 * stores the view's address. On each navigation decision, the decide-policy handler checks the
 * target against that address and the client's pending load through browsing::may_navigate, and
 * ignores the navigation when it is refused. load_as_client records its target before calling
 * webkit_web_view_load_uri, so the decision that load raises already sees the mark.
 */
#include "platform/gtk/gtk_showing_page.hpp"

#include <cstdio>

#include "platform/browsing/showing_page.hpp"
#include "platform/offline/offline_page_link.hpp"

namespace orvik::platform::gtk {

namespace {

constexpr const char* showing_key = "orvik-showing-page";

struct ShowingPage {
  std::vector<std::string> local_schemes;
  std::string committed;
  // The address (without its fragment) of the client's own load that the engine has yet to decide.
  std::optional<std::string> client_load;
};

ShowingPage* showing_of(WebKitWebView* view) {
  return static_cast<ShowingPage*>(g_object_get_data(G_OBJECT(view), showing_key));
}

std::string active_uri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // Only a commit replaces the showing document, so a started or redirected load leaves committed
  // on the previous address until it commits.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (auto* showing = showing_of(view)) showing->committed = active_uri(view);
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* showing = showing_of(view);
  if (!showing) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target_uri = target ? target : "";
  // The mark matches by address without fragment, and a navigation to any other address leaves it
  // pending.
  const bool by_client = showing->client_load && without_fragment(target_uri) == *showing->client_load;
  // Cleared on the first match, whether or not the navigation is then allowed, so one decision at
  // most counts as the client's; a later navigation to the same address is judged as the page's.
  if (by_client) showing->client_load.reset();
  if (browsing::may_navigate(target_uri, showing->committed, by_client, showing->local_schemes)) return FALSE;
  std::fprintf(stderr, "refused a web page's navigation to local content: %.*s\n",
               static_cast<int>(without_fragment(target_uri).size()), without_fragment(target_uri).data());
  // Ignoring the decision and returning TRUE ends it here; the FALSE returns above leave the
  // engine's default handling in place.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void track_showing_page(WebKitWebView* view, std::vector<std::string> local_schemes) {
  // GLib deletes the record through this destroy function when the view is finalized or the key is
  // set again.
  g_object_set_data_full(G_OBJECT(view), showing_key, new ShowingPage{std::move(local_schemes), {}, {}},
                         +[](gpointer data) { delete static_cast<ShowingPage*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

std::string committed_uri(WebKitWebView* view) {
  const auto* showing = showing_of(view);
  return showing ? showing->committed : std::string();
}

std::optional<std::string> showing_origin(WebKitWebView* view) {
  return browsing::showing_origin(committed_uri(view), active_uri(view));
}

std::optional<std::string> showing_web_origin(WebKitWebView* view) {
  return browsing::showing_web_origin(committed_uri(view), active_uri(view));
}

void load_as_client(WebKitWebView* view, const std::string& uri) {
  if (auto* showing = showing_of(view)) showing->client_load = std::string(without_fragment(uri));
  webkit_web_view_load_uri(view, uri.c_str());
}

}  // namespace orvik::platform::gtk
