// The granting client variants of the engine tests: every command of the window and web view
// families, and the application-wide theme, granted to local content in any window (never
// compiled into the product).

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "services/webview/webview_family.hpp"
#include "services/window/window_family.hpp"
#include "variant_extras.hpp"
#include "variant_grants.hpp"

namespace orvik {

std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& /*flavour*/) { return {}; }

void add_variant_grants(bridge::PermissionData& permissions) {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all{"plugin:app|set_app_theme"};
    for (const auto& row : services::window::commands()) all.push_back("plugin:window|" + std::string(row.name));
    for (const auto& row : services::webview::commands()) all.push_back("plugin:webview|" + std::string(row.name));
    std::ranges::sort(all);
    return all;
  }();
  static constexpr std::string_view any_label[] = {"*"};
  std::vector<bridge::GrantRecord> grants;
  for (const auto& key : keys) grants.push_back({key, false, "", any_label, {}});
  test_support::merge_variant_grants(permissions, grants);
}

}  // namespace orvik
