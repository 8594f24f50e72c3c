// The web engine's loader, found at run time beside the executable, and the environment it makes.
#include <windows.h>
#include <objbase.h>

#include <WebView2.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/rules/engine_arguments.hpp"
#include "platform/process.hpp"
#include "platform/win32/win32_com.hpp"
#include "platform/win32/win32_compat.hpp"
#include "platform/win32/win32_engine_loader.hpp"
#include "platform/win32/win32_missing_engine_dialog.hpp"

namespace orvik::platform::win32 {

namespace {

// The two interfaces this file implements; the SDK declares them without their identifiers.
constexpr IID environment_options_iid = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
constexpr IID completed_handler_iid = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};

// A text the loader reads through a getter: a copy it frees with CoTaskMemFree.
HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  // A null out pointer is refused before anything is allocated. The copy includes the terminating
  // null, so L"ab" takes (2 + 1) * 2 = 6 bytes. The caller frees the copy.
  if (out == nullptr) return E_POINTER;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
  if (copy == nullptr) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  *out = copy;
  return S_OK;
}

// COM objects end through Release, never through a pointer to their interface, whose destructor
// the interface leaves non-virtual on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The environment's options: start arguments, language and target version. Later option
// interfaces are not offered, so the loader uses their defaults.
class EnvironmentOptions final : public ComObject<ICoreWebView2EnvironmentOptions, environment_options_iid> {
 public:
  EnvironmentOptions(std::wstring arguments, std::wstring language)
      : arguments_(std::move(arguments)), language_(std::move(language)) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return copy_out(arguments_, value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    // A null from the loader is stored as an empty text. The matching getter then still hands back
    // a valid empty copy instead of dereferencing null.
    arguments_ = value != nullptr ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return copy_out(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = value != nullptr ? value : L"";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return copy_out(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = value != nullptr ? value : L"";
    return S_OK;
  }
  // Single sign-on through the system's primary account is always reported as off. The setter
  // below accepts a request to turn it on and changes nothing.
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }

 private:
  // The destructor is private, so code outside the class cannot delete the object directly. It is
  // declared override, so deletion goes through the base's virtual destructor.
  ~EnvironmentOptions() override = default;
  std::wstring arguments_;
  std::wstring language_;
  // Starts at the build's engine_target_version. The loader may overwrite it through the setter.
  std::wstring target_version_ = engine_target_version;
};

// Takes the loader's answer; the waiting loop reads it once `done` is set.
class CompletedHandler final
    : public ComObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, completed_handler_iid> {
 public:
  // The result code is stored even on failure. An environment is kept, with a reference added
  // here, only when the call succeeded and actually handed one over. A success with a null
  // environment leaves environment_ null, and load_engine_environment turns that into
  // E_UNEXPECTED.
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT code, ICoreWebView2Environment* environment) override {
    code_ = code;
    if (SUCCEEDED(code) && environment != nullptr) {
      environment->AddRef();
      environment_ = environment;
    }
    // Set last, so the waiting loop sees done() only after code_ and environment_ hold their final
    // values.
    done_ = true;
    return S_OK;
  }

  bool done() const { return done_; }
  HRESULT code() const { return code_; }
  // Hands the held reference to the caller and clears the field, so the destructor does not
  // release it again. A second call returns null.
  ICoreWebView2Environment* take() {
    auto* environment = environment_;
    environment_ = nullptr;
    return environment;
  }

 private:
  // Releases the environment only when take() never claimed it.
  ~CompletedHandler() override {
    if (environment_ != nullptr) environment_->Release();
  }
  bool done_ = false;
  HRESULT code_ = E_FAIL;
  ICoreWebView2Environment* environment_ = nullptr;
};

#pragma GCC diagnostic pop

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

// The loader stays loaded for the life of the process: environments it made call back into it.
CreateEnvironment loader_entry() {
  // A function-local static, so the DLL is loaded and its export looked up once per process, even
  // when the first calls come from several threads at once. A failed lookup is remembered as null
  // and never retried.
  static const CreateEnvironment entry = []() -> CreateEnvironment {
    std::wstring path = L"WebView2Loader.dll";
    // When the executable's folder is known, the loader is loaded by full path. Otherwise the bare
    // file name goes to the system's DLL search.
    if (auto folder = executable_dir()) path = (*folder / L"WebView2Loader.dll").wstring();
    HMODULE loader = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // A missing module and a missing export both yield null. load_engine_environment reports
    // either one as loader_missing.
    if (loader == nullptr) return nullptr;
    return reinterpret_cast<CreateEnvironment>(
        reinterpret_cast<void*>(::GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")));
  }();
  return entry;
}

// The loader's answers that mean "no usable runtime here": none installed, or none of a
// compatible version.
bool means_runtime_missing(HRESULT code) {
  // An HRESULT built from a Win32 error matches only that exact error. For example,
  // ERROR_FILE_NOT_FOUND becomes 0x80070002. Any other failure is classed as
  // EngineLoadFailure::other.
  return code == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || code == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) ||
         code == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED) || code == HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED) ||
         code == HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
}

std::string error_text(HRESULT code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text itself, so the address of
  // buffer is passed cast to the string type. The text is copied into a wstring before LocalFree.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  // Sixteen chars hold "0x", eight hex digits and the terminating null.
  char code_text[16];
  std::snprintf(code_text, sizeof code_text, "0x%08lX", static_cast<unsigned long>(code));
  // The result is the system's message followed by the code in parentheses, or the bare code alone
  // when the system has no text for it.
  return text.empty() ? std::string(code_text) : compat::narrow(text) + " (" + code_text + ")";
}

}  // namespace

// The reference held before is released before other's is taken over. The self-check keeps a
// self-move from releasing the only reference.
EngineEnvironment& EngineEnvironment::operator=(EngineEnvironment&& other) noexcept {
  if (this != &other) {
    if (environment_ != nullptr) environment_->Release();
    environment_ = other.environment_;
    other.environment_ = nullptr;
  }
  return *this;
}

EngineEnvironment::~EngineEnvironment() {
  if (environment_ != nullptr) environment_->Release();
}

// The steps are: resolve the loader's entry point, make the options and handler objects, start the
// call, and pump messages until the handler answers. Then it takes the environment, drops this
// function's own references and classifies any failure.
EngineLoadResult load_engine_environment(const EngineEnvironmentSettings& settings) {
  EngineLoadResult result;
  const CreateEnvironment create = loader_entry();
  if (create == nullptr) {
    result.failure = EngineLoadFailure::loader_missing;
    // This is the code reported when the module or its export could not be found.
    result.code = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return result;
  }
  auto* options = new EnvironmentOptions(compat::wide(settings.additional_arguments), compat::wide(settings.language));
  auto* handler = new CompletedHandler();
  const std::wstring browser_folder = settings.browser_executable_folder.wstring();
  const std::wstring data_folder = settings.user_data_folder.wstring();
  // Empty paths are passed as null rather than as empty strings. For the browser folder, that
  // leaves the loader to search the installed runtimes.
  HRESULT code = create(browser_folder.empty() ? nullptr : browser_folder.c_str(),
                        data_folder.empty() ? nullptr : data_folder.c_str(), options, handler);
  if (SUCCEEDED(code)) {
    // The loader answers through the handler, from this thread's message loop.
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error. Either ends the pump before the handler
    // answers, and the code then becomes E_ABORT.
    while (!handler->done() && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    code = handler->done() ? handler->code() : E_ABORT;
  }
  if (SUCCEEDED(code)) {
    // EngineEnvironment adopts the reference the handler added, without adding one of its own.
    result.environment = EngineEnvironment(handler->take());
    if (result.environment.get() == nullptr) code = E_UNEXPECTED;
  }
  // Both references are dropped on every path once the loader has answered or the pump has ended.
  // A failed start ends up here as well.
  options->Release();
  handler->Release();
  result.code = code;
  // On success failure stays none, and create_engine_environment returns the environment directly.
  if (FAILED(code)) result.failure = means_runtime_missing(code) ? EngineLoadFailure::runtime_missing : EngineLoadFailure::other;
  return result;
}

Result<EngineEnvironment> create_engine_environment(const EngineEnvironmentSettings& settings, HWND owner) {
  EngineLoadResult loaded = load_engine_environment(settings);
  switch (loaded.failure) {
    case EngineLoadFailure::none:
      // Moved out, because EngineEnvironment can only be moved.
      return std::move(loaded.environment);
    case EngineLoadFailure::runtime_missing:
      // The dialog is shown here, owned by owner, before the notice's failure text is returned.
      show_missing_engine_dialog(owner);
      return Failure{std::string(missing_engine_notice().failure)};
    case EngineLoadFailure::loader_missing:
      return Failure{"the web engine's loader WebView2Loader.dll is missing beside the executable"};
    case EngineLoadFailure::other:
      break;
  }
  // Only the other case reaches this line. The text carries the system's message and the hex code
  // from error_text.
  return Failure{"the web engine could not start: " + error_text(loaded.code)};
}

std::string user_ui_language() {
  // Zero-filled, so the buffer already holds a valid empty string before either call fills it.
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LANGID language = ::GetUserDefaultUILanguage();
  // The UI language is tried first, then the user's locale. "en-US" is used only when both
  // conversions return 0.
  if (::LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0) return compat::narrow(name);
  if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) > 0) return compat::narrow(name);
  return "en-US";
}

}  // namespace orvik::platform::win32
