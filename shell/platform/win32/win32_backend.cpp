#include "platform/win32/win32_backend.hpp"

#include "platform/win32/win32_compat.hpp"
// After the Windows headers that these need.
#include <bcrypt.h>
#include <ole2.h>
#include <shobjidl.h>

#include <cstdlib>
#include <set>

#include "platform/engine_arguments.hpp"
#include "platform/system_folders.hpp"
#include "platform/win32/win32_engine_loader.hpp"
#include "platform/win32/win32_event_loop.hpp"
#include "platform/win32/win32_icon.hpp"
#include "platform/win32/win32_menu.hpp"
#include "platform/win32/win32_screen.hpp"
#include "platform/win32/win32_window.hpp"

namespace orvik::platform {
namespace {

using win32::Win32WindowObject;

// The system's preferred random source: ProcessPrng where the release has it, else the
// cryptography library's system generator.
void system_random(std::span<std::uint8_t> bytes) {
  using ProcessPrngFn = BOOL(WINAPI*)(PBYTE, SIZE_T);
  static const auto process_prng = [] {
    HMODULE module = LoadLibraryW(L"bcryptprimitives.dll");
    return module ? reinterpret_cast<ProcessPrngFn>(reinterpret_cast<void*>(GetProcAddress(module, "ProcessPrng")))
                  : nullptr;
  }();
  if (process_prng) {
    // Documented never to fail.
    process_prng(bytes.data(), bytes.size());
    return;
  }
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data() + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      std::abort();  // no random source at all: nothing the program could safely go on with
    }
    filled += chunk;
  }
}

class Win32Backend final : public Platform {
 public:
  explicit Win32Backend(BackendSettings settings) : Platform(web::windows_flavour()), settings_(std::move(settings)) {}
  ~Win32Backend() override;

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override { loop_.quit(code); }
  void do_post_to_ui(std::function<void()> task) override { loop_.post(std::move(task)); }
  Result<Window*> do_create_window(const WindowSpec& spec, WindowDelegate& delegate) override;
  Result<WebView*> do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) override;
  void do_close_webview(WebView&, Window&) override {}
  void do_move_webview(WebView&, Window&, Window&) override {}
  Result<std::unique_ptr<Menu>> do_create_menu(MenuSpec spec, MenuDelegate& delegate) override;
  Result<std::unique_ptr<Tray>> do_create_tray(const TraySpec& spec, TrayDelegate& delegate) override;
  void do_set_app_theme(std::optional<Theme> theme) override;
  std::vector<Monitor> do_monitors() const override { return win32::display_monitors(); }
  Result<web::Position> do_cursor_position() const override { return win32::pointer_position(); }
  void do_fill_random(std::span<std::uint8_t> bytes) const override { system_random(bytes); }
  Result<std::filesystem::path> do_user_data_dir() const override;
  std::optional<RgbaImage> do_default_window_icon() const override;

  BackendSettings settings_;
  win32::EventLoop loop_;
  bool com_started_ = false;
  std::optional<Theme> app_theme_;
  std::set<Win32WindowObject*> windows_;
};

Win32Backend::~Win32Backend() {
  if (com_started_) OleUninitialize();
}

Status Win32Backend::do_create_event_loop() {
  win32::compat::become_dpi_aware();
  // The UI thread is a single-threaded apartment: drag and drop, the taskbar and the web engine
  // want one.
  com_started_ = SUCCEEDED(OleInitialize(nullptr));
  if (!settings_.program_identifier.empty()) {
    SetCurrentProcessExplicitAppUserModelID(win32::compat::wide(settings_.program_identifier).c_str());
  }
  return loop_.create();
}

int Win32Backend::do_run(std::function<void()> on_ready) {
  post_to_ui(std::move(on_ready));
  return loop_.run();
}

Result<Window*> Win32Backend::do_create_window(const WindowSpec& spec, WindowDelegate& delegate) {
  const auto id = next_handle<web::WindowKind>();
  win32::WindowHooks hooks{
      .gone = [this](web::WindowId gone) {
        std::erase_if(windows_, [gone](Win32WindowObject* window) { return window->id() == gone; });
        window_gone(gone);
      },
      .app_theme = [this] { return app_theme_; },
      .accelerators = [this](HWND window, HACCEL table) { loop_.set_accelerators(window, table); }};
  auto window = std::make_unique<Win32WindowObject>(ui_thread(), id, spec, delegate, std::move(hooks));
  if (!window->native()) return Failure{"cannot create the window: " + win32::compat::error_text(GetLastError())};
  windows_.insert(window.get());
  return &adopt(std::move(window));
}

// The engine's environment comes first: without an installed runtime the user is told so and
// creation fails with the notice's text. The web view itself is not built yet.
Result<WebView*> Win32Backend::do_create_webview(Window& window, WebviewOptions options, WebviewDelegate&) {
  win32::EngineEnvironmentSettings settings;
  settings.user_data_folder = options.data_directory;
  settings.additional_arguments = engine_start_arguments(std::nullopt, options.proxy);
  settings.language = win32::user_ui_language();
  auto environment = win32::create_engine_environment(settings, static_cast<Win32WindowObject&>(window).native());
  if (!environment) return Failure{environment.error()};
  return Failure{"web views are not available in this build of the Windows backend"};
}

Result<std::unique_ptr<Menu>> Win32Backend::do_create_menu(MenuSpec spec, MenuDelegate& delegate) {
  win32::MenuHooks hooks{
      .window = [this](web::WindowId id) { return static_cast<Win32WindowObject*>(window(id)); },
      .quit = [this] { exit(0); }};
  return std::unique_ptr<Menu>(std::make_unique<win32::Win32MenuObject>(ui_thread(), next_handle<MenuKind>(),
                                                                        std::move(spec), delegate, std::move(hooks)));
}

// The program registers no tray family, so nothing asks for one.
Result<std::unique_ptr<Tray>> Win32Backend::do_create_tray(const TraySpec&, TrayDelegate&) {
  return Failure{"tray icons are not available in the Windows backend"};
}

// Every window without a theme of its own evaluates its theme again.
void Win32Backend::do_set_app_theme(std::optional<Theme> theme) {
  app_theme_ = theme;
  for (Win32WindowObject* window : windows_) window->follow_theme(true, true);
}

Result<std::filesystem::path> Win32Backend::do_user_data_dir() const {
  auto folder = read_system_folders().local_data;
  if (!folder) return Failure{"the local application data folder is unknown"};
  return std::filesystem::path(win32::compat::wide(*folder));
}

std::optional<RgbaImage> Win32Backend::do_default_window_icon() const {
  HICON icon = win32::resource_icon(win32::application_icon_resource, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON));
  if (!icon) return std::nullopt;
  auto image = win32::rgba_from_icon(icon);
  if (!image) return std::nullopt;
  return std::move(*image);
}

}  // namespace

std::unique_ptr<Platform> make_win32_backend(const BackendSettings& settings) {
  return std::make_unique<Win32Backend>(settings);
}

}  // namespace orvik::platform
