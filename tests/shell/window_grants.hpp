#pragma once
// A shell whose local pages in any window may call every command of the window and web view
// families, as a client variant that grants them would.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "headless_shell.hpp"
#include "services/webview/webview_family.hpp"
#include "services/window/window_family.hpp"
#include "variant_grants.hpp"

namespace orvik::test_support {

inline void grant_window_families(app::AppContext& context) {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (const auto& row : services::window::commands()) all.push_back("plugin:window|" + std::string(row.name));
    for (const auto& row : services::webview::commands()) all.push_back("plugin:webview|" + std::string(row.name));
    // Named by the page API, provided by no family on this platform.
    all.emplace_back("plugin:window|set_badge_label");
    std::ranges::sort(all);
    return all;
  }();
  static constexpr std::array<std::string_view, 1> any_label = {"*"};
  std::vector<bridge::GrantRecord> grants;
  for (const auto& key : keys) grants.push_back({key, false, "", any_label, {}});
  merge_variant_grants(context.permissions, grants);
}

inline HeadlessShellOptions window_families_granted(std::string data_folder) {
  HeadlessShellOptions options;
  options.data_folder = std::move(data_folder);
  options.adjust_context = grant_window_families;
  return options;
}

}  // namespace orvik::test_support
