/*
 * Builds the settings each web view's engine environment is made with, and caches environments by
 * data folder so that web views keeping data in one folder share one environment. Folders are
 * compared through a normalized key.
 */
#include "platform/win32/win32_engine_environment.hpp"

#include <WebView2.h>

#include <cwctype>

#include "platform/rules/engine_arguments.hpp"

namespace orvik::platform::win32 {
namespace {

// Windows paths compare without regard to letter case or separator spelling.
std::filesystem::path folder_key(const std::filesystem::path& folder) {
  // Separators become backslashes and letters lower case; trailing backslashes go, except on a
  // root: "C:/Data/App/" gives "c:\data\app", while "c:\" stays.
  std::wstring text = folder.lexically_normal().wstring();
  for (wchar_t& c : text) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
  while (text.size() > 3 && text.back() == L'\\') text.pop_back();
  return text;
}

}  // namespace

EngineEnvironmentSettings environment_settings(const WebviewOptions& options, std::string language) {
  EngineEnvironmentSettings settings;
  settings.user_data_folder = options.data_directory;
  settings.additional_arguments = options.engine_arguments;
  settings.language = std::move(language);
  return settings;
}

Result<ICoreWebView2Environment*> EngineEnvironments::get(const EngineEnvironmentSettings& settings, HWND owner) {
  const auto key = folder_key(settings.user_data_folder);
  if (auto found = by_folder_.find(key); found != by_folder_.end()) return found->second.get();
  auto created = create_(settings, owner);
  // A failure is passed on and nothing is cached, so the next call tries again.
  if (!created) return Failure{created.error()};
  ICoreWebView2Environment* environment = created->get();
  // The map keeps the environment from here on; callers get only the raw pointer.
  by_folder_.emplace(key, std::move(*created));
  return environment;
}

}  // namespace orvik::platform::win32
