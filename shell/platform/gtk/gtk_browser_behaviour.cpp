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
void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  auto languages = browsing::spelling_languages(names);
  if (languages.empty()) languages.emplace_back("en_US");
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, list.data());
}

}  // namespace

void BrowserBehaviour::attach_context(WebKitWebContext* context, const std::filesystem::path& data_directory) {
  downloads_.attach_context(context);
  load_notification_answers(context, data_directory / permissions_file);
  enable_spell_checking(context);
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
}

}  // namespace orvik::platform::gtk
