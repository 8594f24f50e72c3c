#include "platform/win32/win32_backend.hpp"

#include "platform/win32/win32_compat.hpp"
// After the Windows headers that these need.
#include <bcrypt.h>
#include <ole2.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <cstdlib>
#include <map>
#include <set>
#include <variant>

#include "platform/folders/system_folders.hpp"
#include "platform/page_windows.hpp"
#include "platform/rules/engine_arguments.hpp"
#include "platform/win32/win32_engine_environment.hpp"
#include "platform/win32/win32_engine_loader.hpp"
#include "platform/win32/win32_event_loop.hpp"
#include "platform/win32/win32_icon.hpp"
#include "platform/win32/win32_menu.hpp"
#include "platform/win32/win32_screen.hpp"
#include "platform/win32/win32_webview.hpp"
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

class Win32Backend;

// Stands between a window and its delegate: the window's web views follow its size and theme
// before the delegate hears of them, and their file drags reach the delegate as the window's.
class WindowRelay final : public WindowDelegate {
 public:
  WindowRelay(Win32Backend& backend, WindowDelegate& delegate) : backend_(backend), delegate_(delegate) {}
  CloseAnswer close_requested(web::WindowId window) override { return delegate_.close_requested(window); }
  void window_event(web::WindowId window, const WindowEvent& event) override;

 private:
  Win32Backend& backend_;
  WindowDelegate& delegate_;
};

class Win32Backend final : public Platform {
 public:
  explicit Win32Backend(BackendSettings settings)
      : Platform(web::windows_flavour()),
        settings_(std::move(settings)),
        environments_([](const win32::EngineEnvironmentSettings& environment, HWND owner) {
          return win32::create_engine_environment(environment, owner);
        }) {}
  ~Win32Backend() override;

 private:
  Status do_create_event_loop() override;
  int do_run(std::function<void()> on_ready) override;
  void do_exit(int code) override { loop_.quit(code); }
  void do_post_to_ui(std::function<void()> task) override { loop_.post(std::move(task)); }
  Result<Window*> do_create_window(const WindowSpec& spec, WindowDelegate& delegate) override;
  Result<WebView*> do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) override;
  void do_close_webview(WebView& webview, Window& window) override;
  void do_move_webview(WebView& webview, Window& from, Window& to) override;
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
  std::map<web::WindowId, std::unique_ptr<WindowRelay>> relays_;
  win32::EngineEnvironments environments_;
  std::vector<web::WebviewId> webview_ids_;
  PageWindows page_windows_;
  std::set<web::WindowId> page_window_ids_;  // those open now

 public:
  // The web views that sit in `window` now.
  std::vector<win32::Win32WebviewObject*> webviews_of(web::WindowId window) const;
  win32::WebviewHost webview_host(Win32WindowObject& window, web::WindowId id);
  Result<win32::Win32WebviewObject*> create_page_window(web::WebviewId opener_id, browsing::PageWindowSize size);
};

void WindowRelay::window_event(web::WindowId window, const WindowEvent& event) {
  if (std::holds_alternative<window_event::Resized>(event)) {
    for (auto* webview : backend_.webviews_of(window)) webview->follow_window();
  } else if (const auto* theme = std::get_if<window_event::ThemeChanged>(&event)) {
    for (auto* webview : backend_.webviews_of(window)) webview->set_color_scheme(theme->theme);
  }
  delegate_.window_event(window, event);
}

std::vector<win32::Win32WebviewObject*> Win32Backend::webviews_of(web::WindowId window) const {
  std::vector<win32::Win32WebviewObject*> found;
  for (web::WebviewId id : webview_ids_) {
    auto* view = static_cast<win32::Win32WebviewObject*>(webview(id));
    if (view != nullptr && view->window() == window) found.push_back(view);
  }
  return found;
}

win32::WebviewHost Win32Backend::webview_host(Win32WindowObject& window, web::WindowId id) {
  WindowRelay* relay = relays_.at(id).get();
  // A page's window is closed and titled by its page.
  std::function<void()> close_window;
  std::function<void(const std::string&)> show_title;
  if (page_window_ids_.contains(id)) {
    close_window = [this, id] {
      if (auto* closing = Platform::window(id)) closing->close();
    };
    show_title = [this, id](const std::string& title) {
      if (auto* titled = Platform::window(id)) titled->apply(window_change::Title{title});
    };
  }
  return win32::WebviewHost{
      .parent = window.native(),
      .scale = [&window] { return window.scale(); },
      .report = [relay, id](const WindowEvent& event) { relay->window_event(id, event); },
      .post_to_ui = [this](std::function<void()> task) { post_to_ui(std::move(task)); },
      .open_external = [](const std::string& address) {
        ShellExecuteW(nullptr, L"open", win32::compat::wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      },
      .open_page_window = [this](web::WebviewId opener, browsing::PageWindowSize size) {
        return create_page_window(opener, size);
      },
      .page_windows_open = [this] { return page_window_ids_.size(); },
      .close_window = close_window,
      .show_title = show_title};
}

// A window a page opened: a window of the table like any other, which reports to the page-window
// table (a close request closes it), holding a web view of the opener's engine environment with
// the options that the opener's delegate makes of the opener's (labels of its own), at the size
// the page asked for within reason, where the window system places it. The engine fills it with
// the page's window, which keeps its opener.
Result<win32::Win32WebviewObject*> Win32Backend::create_page_window(web::WebviewId opener_id,
                                                                    browsing::PageWindowSize size) {
  auto* opener = static_cast<win32::Win32WebviewObject*>(webview(opener_id));
  if (opener == nullptr) return Failure{"the web view that opened it has gone"};
  auto& delegate = opener->delegate();
  WebviewOptions options = page_webview_options(opener_id, opener->options(), delegate);
  WindowSpec spec;
  spec.size = web::Size{static_cast<double>(size.width), static_cast<double>(size.height)};
  auto window = create_window(spec, page_windows_);
  if (!window) return Failure{window.error()};
  const web::WindowId window_id = (*window)->id();
  // Known as a page's window before its web view is made, whose host closes and titles it.
  page_window_ids_.insert(window_id);
  auto made = create_webview(window_id, std::move(options), delegate);
  if (!made) {
    (*window)->destroy();
    return Failure{made.error()};
  }
  page_windows_.add(window_id, (*made)->id(), delegate);
  delegate.related_webview_opened(opener_id, (*made)->id());
  return static_cast<win32::Win32WebviewObject*>(*made);
}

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
  auto& relay = *relays_.insert_or_assign(id, std::make_unique<WindowRelay>(*this, delegate)).first->second;
  win32::WindowHooks hooks{
      .gone = [this](web::WindowId gone) {
        std::erase_if(windows_, [gone](Win32WindowObject* window) { return window->id() == gone; });
        page_window_ids_.erase(gone);
        window_gone(gone);
        std::erase_if(webview_ids_, [this](web::WebviewId webview_id) { return webview(webview_id) == nullptr; });
        relays_.erase(gone);
      },
      .app_theme = [this] { return app_theme_; },
      .accelerators = [this](HWND window, HACCEL table) { loop_.set_accelerators(window, table); }};
  auto window = std::make_unique<Win32WindowObject>(ui_thread(), id, spec, relay, std::move(hooks));
  if (!window->native()) {
    relays_.erase(id);
    return Failure{"cannot create the window: " + win32::compat::error_text(GetLastError())};
  }
  windows_.insert(window.get());
  return &adopt(std::move(window));
}

// The engine's environment comes first: without an installed runtime the user is told so and
// creation fails with the notice's text.
Result<WebView*> Win32Backend::do_create_webview(Window& window, WebviewOptions options, WebviewDelegate& delegate) {
  auto& host = static_cast<Win32WindowObject&>(window);
  auto environment = environments_.get(win32::environment_settings(options, win32::user_ui_language()), host.native());
  if (!environment) return Failure{environment.error()};
  const auto id = next_handle<web::WebviewKind>();
  auto created = win32::Win32WebviewObject::create(ui_thread(), id, window.id(), *environment, std::move(options),
                                                   delegate, webview_host(host, window.id()));
  if (!created) return Failure{created.error()};
  (*created)->set_color_scheme(window.state(Placement::skipped).theme);
  webview_ids_.push_back(id);
  return &adopt(std::move(*created));
}

void Win32Backend::do_close_webview(WebView& webview, Window&) {
  std::erase(webview_ids_, webview.id());
}

void Win32Backend::do_move_webview(WebView& webview, Window&, Window& to) {
  auto& moved = static_cast<win32::Win32WebviewObject&>(webview);
  moved.move_to(webview_host(static_cast<Win32WindowObject&>(to), to.id()));
  moved.set_color_scheme(to.state(Placement::skipped).theme);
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
