/*
 * Sets a web context's network proxy and preferred languages, and a view's autoplay rule, through
 * the engine's own settings.
 */
#include "platform/gtk/gtk_engine_environment.hpp"

#include <string>
#include <vector>

namespace orvik::platform::gtk {

void apply_engine_environment(WebKitWebContext* context, const std::optional<EngineProxy>& proxy) {
  WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
  // Without a proxy nothing is set here, so the data manager keeps whatever mode it already had.
  if (proxy) {
    const std::string address = engine_proxy_address(*proxy);
    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(address.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
  }

  std::vector<std::string> names;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  const auto languages = engine_languages(names);
  // An empty result leaves the engine's own language choice untouched.
  if (languages.empty()) return;
  std::vector<const gchar*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  // The engine reads the array up to this null entry; the pointers stay valid because `languages`
  // outlives the call.
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

void apply_engine_view_settings(WebKitSettings* settings, bool autoplay_without_gesture) {
  webkit_settings_set_media_playback_requires_user_gesture(settings, autoplay_without_gesture ? FALSE : TRUE);
}

}  // namespace orvik::platform::gtk
