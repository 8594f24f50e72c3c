#pragma once
// The engine environments of the backend's web views: what each is made with, and one per data
// folder, shared by every web view that keeps its data there.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/webview.hpp"
#include "platform/win32/win32_engine_loader.hpp"
#include "support/result.hpp"

namespace orvik::platform::win32 {

// The environment settings of a web view: its data folder; the arguments the window gives, or
// else the built ones (disabled features, autoplay without a gesture, the proxy); the user's UI
// language. The target version is the loader's own constant.
[[nodiscard]] EngineEnvironmentSettings environment_settings(const WebviewOptions& options, std::string language);

class EngineEnvironments {
 public:
  // Makes a new environment (the loader, or a test's stand-in); `owner` owns any dialog it shows.
  using Create = std::function<Result<EngineEnvironment>(const EngineEnvironmentSettings&, HWND owner)>;
  explicit EngineEnvironments(Create create) : create_(std::move(create)) {}

  // The environment of `settings.user_data_folder`: made on first use with these settings; a
  // later web view of the same folder gets the same one, whatever its own arguments (the engine
  // runs one browser process per folder, with the arguments it started with).
  Result<ICoreWebView2Environment*> get(const EngineEnvironmentSettings& settings, HWND owner);

 private:
  Create create_;
  std::map<std::filesystem::path, EngineEnvironment> by_folder_;
};

}  // namespace orvik::platform::win32
