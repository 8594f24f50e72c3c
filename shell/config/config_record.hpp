#pragma once
// The configuration record: every setting of the program, fixed at build time
// (see program_config.hpp for this program's values).

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/json/value.hpp>

#include "config/window_entry.hpp"

namespace orvik::config {

// A configured policy: one policy text, or a map from directive name to sources (a list of
// texts, or one inline text of space-separated sources).
using CspSources = std::variant<std::vector<std::string>, std::string>;
using CspDirectiveMap = std::map<std::string, CspSources>;
using ContentSecurityPolicy = std::variant<std::string, CspDirectiveMap>;

// Directives exempt from nonce and hash insertion: all of them, or the listed ones.
struct CspExemptAll {};
using CspModificationExemption = std::variant<std::monostate, CspExemptAll, std::vector<std::string>>;

// The value of a configured security response header.
using HeaderValue = std::variant<std::string, std::vector<std::string>, std::map<std::string, std::string>>;

// The configurable security headers, in the order in which they are added to a response.
struct SecurityHeaders {
  std::optional<HeaderValue> access_control_allow_credentials;
  std::optional<HeaderValue> access_control_allow_headers;
  std::optional<HeaderValue> access_control_allow_methods;
  std::optional<HeaderValue> access_control_expose_headers;
  std::optional<HeaderValue> access_control_max_age;
  std::optional<HeaderValue> cross_origin_embedder_policy;
  std::optional<HeaderValue> cross_origin_opener_policy;
  std::optional<HeaderValue> cross_origin_resource_policy;
  std::optional<HeaderValue> permissions_policy;
  std::optional<HeaderValue> service_worker_allowed;
  std::optional<HeaderValue> timing_allow_origin;
  std::optional<HeaderValue> x_content_type_options;
  std::optional<HeaderValue> orvik_custom_header;
};

struct SecurityConfig {
  std::optional<ContentSecurityPolicy> csp;
  CspModificationExemption dangerous_disable_asset_csp_modification;
  bool freeze_prototype = false;
  std::optional<SecurityHeaders> headers;
};

// Where the front end comes from: a URL, or a folder of files compiled into the asset table.
struct FrontendDist {
  enum class Kind { url, directory };
  Kind kind = Kind::directory;
  std::string location;
};

// How the system web engine is found. Only the fixed-runtime mode carries a folder (relative to
// the executable's folder).
struct WebviewInstallMode {
  enum class Kind { download_bootstrapper, embed_bootstrapper, offline_installer, fixed_runtime, skip };
  Kind kind = Kind::download_bootstrapper;
  std::string fixed_runtime_path;
};

struct ConfigRecord {
  // Identity
  std::string product_name;
  std::string version;
  std::string identifier;
  // Windows
  std::vector<WindowEntry> windows;
  // Security
  SecurityConfig security;
  // Application switches
  bool with_global_orvik = false;
  // Build folders
  std::optional<std::string> dev_url;
  FrontendDist frontend_dist;
  // Packaging
  std::vector<std::string> icons;
  WebviewInstallMode webview_install_mode;
  // Plugin settings: family name to its JSON setting.
  std::map<std::string, boost::json::value> plugins;
};

}  // namespace orvik::config
