#pragma once
// The application context: everything the program knows, handed to the shell once at startup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/permission_data.hpp"
#include "config/config_record.hpp"
#include "content/asset_source.hpp"
#include "platform/rules/icon_pixels.hpp"
#include "support/semantic_version.hpp"

namespace orvik::app {

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// How pages talk to the bridge; brownfield: directly, with no isolation page.
enum class Pattern { brownfield };

struct AppContext {
  config::ConfigRecord config;
  content::AssetSource assets;
  std::optional<platform::RgbaImage> default_window_icon;
  PackageInfo package_info;
  Pattern pattern = Pattern::brownfield;
  // The permission manifests and resolved grants the authority checks every call against.
  bridge::PermissionData permissions;
  // The global page API bundle(s), injected into every page when the global API is on.
  std::vector<std::string_view> global_api_scripts;
  // The live platform's address: windows its pages open to its own origin (sign-in pop-ups)
  // open inside the client. Empty: every window a page opens goes to the default browser.
  std::string live_url;
};

}  // namespace orvik::app
