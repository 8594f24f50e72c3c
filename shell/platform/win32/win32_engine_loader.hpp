#pragma once
// Creating the web engine's environment through the engine's loader (WebView2Loader.dll beside
// the executable): the user data folder, start arguments, language and target version of a
// window's web views. When no installed runtime can be found the user is told so in a task
// dialog (win32_missing_engine_dialog.hpp) and creation fails with the notice's error text.

#include <windows.h>

#include <filesystem>
#include <string>

#include "support/result.hpp"

struct ICoreWebView2Environment;

namespace orvik::platform::win32 {

// The version of the engine this program was built and tested against.
inline constexpr wchar_t engine_target_version[] = L"145.0.3800.47";

struct EngineEnvironmentSettings {
  std::filesystem::path user_data_folder;
  std::string additional_arguments;  // engine_start_arguments()
  std::string language;              // the user's UI language ("en-US")
  // The folder of a fixed engine runtime; empty: the loader searches the installed ones.
  std::filesystem::path browser_executable_folder;
};

// An environment the loader created; owns one reference.
class EngineEnvironment {
 public:
  EngineEnvironment() = default;
  explicit EngineEnvironment(ICoreWebView2Environment* environment) : environment_(environment) {}
  EngineEnvironment(EngineEnvironment&& other) noexcept : environment_(other.environment_) { other.environment_ = nullptr; }
  EngineEnvironment& operator=(EngineEnvironment&& other) noexcept;
  EngineEnvironment(const EngineEnvironment&) = delete;
  EngineEnvironment& operator=(const EngineEnvironment&) = delete;
  ~EngineEnvironment();
  ICoreWebView2Environment* get() const { return environment_; }

 private:
  ICoreWebView2Environment* environment_ = nullptr;
};

// How the loader answered.
enum class EngineLoadFailure {
  none,
  runtime_missing,  // no installed runtime (or none compatible): the missing-engine path
  loader_missing,   // WebView2Loader.dll or its entry point is not beside the executable
  other,            // any other error of the loader or the engine
};

struct EngineLoadResult {
  EngineEnvironment environment;
  EngineLoadFailure failure = EngineLoadFailure::none;
  HRESULT code = S_OK;
};

// Asks the loader for an environment and pumps this (UI) thread's messages until it answers.
[[nodiscard]] EngineLoadResult load_engine_environment(const EngineEnvironmentSettings& settings);

// Creates the environment for a new web view of `owner`: on success the environment; when the
// runtime is missing, the task dialog first (owned by `owner`), then the notice's failure text;
// on any other error, a text naming the error.
[[nodiscard]] Result<EngineEnvironment> create_engine_environment(const EngineEnvironmentSettings& settings, HWND owner);

// The user's default UI language as a locale name ("en-US").
[[nodiscard]] std::string user_ui_language();

}  // namespace orvik::platform::win32
