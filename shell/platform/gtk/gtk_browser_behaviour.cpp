#include "platform/gtk/gtk_browser_behaviour.hpp"

#include <string_view>
#include <vector>

#include "platform/browsing/spelling_languages.hpp"
#include "platform/gtk/gtk_page_gestures.hpp"
#include "platform/gtk/gtk_permission_prompts.hpp"
#include "platform/gtk/gtk_shortcuts.hpp"
#include "platform/gtk/gtk_showing_page.hpp"

namespace orvik::platform::gtk {

namespace {

constexpr const char* permissions_file = "permissions.json";
constexpr const char* zoom_file = "zoom.json";

// The user's languages; the engine keeps those with an installed dictionary.
void load_spelling_dictionaries(WebKitWebContext* context) {
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  auto languages = browsing::spelling_languages(names);
  if (languages.empty()) languages.emplace_back("en_US");
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
}

// The dictionaries cost the UI process about 9 MiB and start-up some 80 ms, which a page that takes
// no text never needs back: they load when the user first presses a key or a button in, touches
// or drops something on one of the context's web views, before any text the user gives the page
// gets there.
constexpr const char* dictionaries_loaded_key = "orvik-spelling-dictionaries-loaded";

gboolean load_dictionaries_on_first_input(GtkWidget* view) {
  WebKitWebContext* context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(view));
  if (g_object_get_data(G_OBJECT(context), dictionaries_loaded_key) == nullptr) {
    g_object_set_data(G_OBJECT(context), dictionaries_loaded_key, GINT_TO_POINTER(1));
    load_spelling_dictionaries(context);
  }
  return FALSE;  // the event goes on to the page
}

}  // namespace

void BrowserBehaviour::attach_context(WebKitWebContext* context, const std::filesystem::path& data_directory) {
  downloads_.attach_context(context);
  load_notification_answers(context, data_directory / permissions_file);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

void BrowserBehaviour::attach_webview(WebKitWebView* view, const std::filesystem::path& data_directory,
                                      std::vector<std::string> local_schemes, std::string popup_site_url,
                                      CreateRelatedView create_related) {
  // First: everything after it reads the address that shows.
  track_showing_page(view, std::move(local_schemes));
  attach_page_gestures(view);
  downloads_.attach_webview(view);
  attach_permission_prompts(view, data_directory / permissions_file);
  attach_shortcuts(view, data_directory / zoom_file);
  new_windows_.attach_webview(view, std::move(popup_site_url), std::move(create_related));
  // Connected swapped: the view comes as the handler's only argument, whatever the signal's are.
  for (const char* input : {"key-press-event", "button-press-event", "touch-event", "drag-drop"}) {
    g_signal_connect_swapped(view, input, G_CALLBACK(load_dictionaries_on_first_input), view);
  }
}

}  // namespace orvik::platform::gtk
