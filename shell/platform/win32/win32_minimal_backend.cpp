/*
 * Runs a Win32 event loop for the platform layer and opens plain top-level windows.
 * MinimalPlatform::do_create_event_loop must run before anything else: it starts COM, registers
 * the queue and window classes and creates a message-only window whose procedure drains the task
 * queue. do_run then pumps messages until do_exit posts the quit message. Tasks from any thread go
 * into a mutex-guarded deque, and each task posts one message to that window. MinimalWindow keeps
 * its own pointer in the native window's user data, reports close requests, and on WM_DESTROY
 * tells the platform, which deletes it.
 */
#include "platform/win32/win32_minimal_backend.hpp"

#include <bcrypt.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>

#include "platform/engine_arguments.hpp"
#include "platform/icon_pixels.hpp"
#include "platform/win32/win32_engine_loader.hpp"
#include "web/flavour.hpp"

namespace orvik::platform::win32 {

namespace {

// WM_APP + 1 lies in the range the system leaves to applications, so no system message sent to the
// queue window can be mistaken for a task.
constexpr UINT queued_task_message = WM_APP + 1;
constexpr wchar_t queue_class[] = L"ORVIK_UI_QUEUE";
constexpr wchar_t window_class[] = L"ORVIK_WINDOW";
constexpr int application_icon = 32512;

// Two passes: the first call, given no buffer, returns the UTF-16 length, and the second fills a
// string of exactly that size. Empty input returns early because a zero length makes the
// conversion call fail.
std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
  return result;
}

// The same two-pass conversion back to UTF-8; for L"é" the first call returns 2, the byte count of
// its UTF-8 form.
std::string utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
  return result;
}

// The system's message for the code followed by the number itself, as in "Access is denied. (os
// error 5)".
std::string system_text(DWORD error) {
  return std::system_category().message(static_cast<int>(error)) + " (os error " + std::to_string(error) + ")";
}

// A plain top-level window: title, size, close veto and destruction; nothing else yet.
class MinimalWindow final : public Window {
 public:
  MinimalWindow(MinimalPlatform& platform, web::WindowId id, WindowDelegate& delegate)
      : Window(platform.ui_thread(), id, delegate), platform_(platform) {}
  // User data is cleared first, so messages sent while the window is destroyed, WM_DESTROY among
  // them, find no object and do not report the destruction of an object already being deleted.
  ~MinimalWindow() override {
    if (handle_ != nullptr) {
      ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
      ::DestroyWindow(handle_);
    }
  }

  Status open(const WindowSpec& spec) {
    // Without decorations the window is a pop-up with only a sizing border.
    const DWORD style = spec.decorations ? WS_OVERLAPPEDWINDOW : (WS_POPUP | WS_THICKFRAME);
    // spec.size is the client area; AdjustWindowRectEx grows the rectangle by the frame and
    // caption of this style, so the window is created at its outer size.
    RECT frame{0, 0, static_cast<LONG>(spec.size.width), static_cast<LONG>(spec.size.height)};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    // With no position given, CW_USEDEFAULT lets the system place the window.
    const int x = spec.position ? static_cast<int>(spec.position->x) : CW_USEDEFAULT;
    const int y = spec.position ? static_cast<int>(spec.position->y) : CW_USEDEFAULT;
    // `this` travels as the creation parameter and is picked up in WM_NCCREATE.
    handle_ = ::CreateWindowExW(0, window_class, wide(spec.title).c_str(), style, x, y, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (handle_ == nullptr) return Failure{system_text(::GetLastError())};
    if (spec.visible) ::ShowWindow(handle_, spec.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return {};
  }

  HWND handle() const { return handle_; }

  static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE comes before WM_CREATE, so storing the pointer here lets nearly every later
    // message reach the object. Earlier messages see null and go straight to DefWindowProcW.
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MinimalWindow*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (self != nullptr) {
      switch (message) {
        // Closing is only reported. Returning 0 keeps DefWindowProcW from destroying the window,
        // so it stays unless do_destroy is called.
        case WM_CLOSE:
          self->report_close_request();  // `self` may be gone now
          return 0;
        // User data and handle_ are cleared before the platform is told, so the destructor, which
        // runs inside window_destroyed, does not call DestroyWindow a second time.
        case WM_DESTROY: {
          ::SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
          self->handle_ = nullptr;
          self->platform_.window_destroyed(self->id());  // deletes `self`
          return 0;
        }
        default:
          break;
      }
    }
    return ::DefWindowProcW(handle, message, wparam, lparam);
  }

 private:
  web::Size do_inner_size() const override {
    RECT client{};
    ::GetClientRect(handle_, &client);
    return {static_cast<double>(client.right - client.left), static_cast<double>(client.bottom - client.top)};
  }
  // The scale factor is fixed at 1, so sizes are the client rectangle's pixels.
  double do_scale_factor() const override { return 1; }
  // The placement argument is ignored, and the buffer of 512 holds at most 511 characters of
  // title.
  WindowState do_state(Placement) const override {
    WindowState state;
    wchar_t title[512] = {};
    ::GetWindowTextW(handle_, title, 512);
    state.title = utf8(title);
    state.inner.size = do_inner_size();
    RECT outer{};
    ::GetWindowRect(handle_, &outer);
    // GetWindowRect gives screen coordinates of the whole window, frame included.
    state.outer = {{static_cast<double>(outer.left), static_cast<double>(outer.top)},
                   {static_cast<double>(outer.right - outer.left), static_cast<double>(outer.bottom - outer.top)}};
    state.visible = ::IsWindowVisible(handle_) != 0;
    return state;
  }
  void do_apply(const WindowChange&) override {}
  void do_destroy() override {
    if (handle_ != nullptr) ::DestroyWindow(handle_);  // WM_DESTROY deletes this object
  }

  MinimalPlatform& platform_;
  HWND handle_ = nullptr;
};

}  // namespace

MinimalPlatform::MinimalPlatform(const BackendSettings& settings)
    : Platform(web::windows_flavour()), settings_(settings) {}

// The queue window goes before COM is uninitialized; CoUninitialize runs only when CoInitializeEx
// succeeded, which includes S_FALSE for a thread already initialized, since that call must be
// balanced too.
MinimalPlatform::~MinimalPlatform() {
  if (queue_window_ != nullptr) ::DestroyWindow(queue_window_);
  if (com_started_) ::CoUninitialize();
}

Status MinimalPlatform::do_create_event_loop() {
  // The engine's objects are apartment-threaded and live on this thread.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  com_started_ = SUCCEEDED(com);
  // The taskbar groups the windows with the Start-menu shortcut, which carries the same id.
  ::SetCurrentProcessExplicitAppUserModelID(wide(settings_.program_identifier).c_str());
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW queue{};
  queue.cbSize = sizeof(queue);
  queue.lpfnWndProc = queue_procedure;
  queue.hInstance = instance;
  queue.lpszClassName = queue_class;
  // ERROR_CLASS_ALREADY_EXISTS is accepted, so a second call in the same process goes on with the
  // class already registered.
  if (!::RegisterClassExW(&queue) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Failure{system_text(::GetLastError())};
  }
  WNDCLASSEXW windows{};
  windows.cbSize = sizeof(windows);
  windows.style = CS_HREDRAW | CS_VREDRAW;
  windows.lpfnWndProc = MinimalWindow::procedure;
  windows.hInstance = instance;
  windows.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windows.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(application_icon));
  windows.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windows.lpszClassName = window_class;
  if (!::RegisterClassExW(&windows) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return Failure{system_text(::GetLastError())};
  }
  // A message-only window receives the posted tasks: it is never shown and never enumerated.
  queue_window_ = ::CreateWindowExW(0, queue_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
  if (queue_window_ == nullptr) return Failure{system_text(::GetLastError())};
  ::SetWindowLongPtrW(queue_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  bind_ui_thread();
  return {};
}

LRESULT CALLBACK MinimalPlatform::queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A task message that arrives before the pointer is stored is dropped, and its task stays in the
  // deque.
  if (message == queued_task_message) {
    if (auto* self = reinterpret_cast<MinimalPlatform*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) self->run_queued();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

// One message per task, and each message runs the oldest task: the queue keeps the posting order
// across threads whatever order the messages arrive in.
void MinimalPlatform::run_queued() {
  std::function<void()> task;
  {
    std::lock_guard lock(queue_mutex_);
    if (queue_.empty()) return;
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  task();
}

int MinimalPlatform::do_run(std::function<void()> on_ready) {
  // on_ready is queued rather than called, so it runs from inside the loop once GetMessageW
  // starts, after any tasks posted before it.
  post_to_ui(std::move(on_ready));
  MSG message;
  // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return exit_code_;
}

void MinimalPlatform::do_exit(int code) {
  exit_code_ = code;
  ::PostQuitMessage(code);
}

void MinimalPlatform::do_post_to_ui(std::function<void()> task) {
  // The task is pushed and the message posted under one lock, so no message for it can be handled
  // before the task is in the deque.
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(std::move(task));
  ::PostMessageW(queue_window_, queued_task_message, 0, 0);
}

Result<Window*> MinimalPlatform::do_create_window(const WindowSpec& spec, WindowDelegate& delegate) {
  auto window = std::make_unique<MinimalWindow>(*this, next_handle<web::WindowKind>(), delegate);
  // On failure the unique_ptr deletes the window; handle_ is still null, so its destructor
  // destroys nothing.
  if (auto opened = window->open(spec); !opened) return Failure{opened.error()};
  return &adopt(std::move(window));
}

Result<WebView*> MinimalPlatform::do_create_webview(Window& window, WebviewOptions options, WebviewDelegate&) {
  EngineEnvironmentSettings settings;
  settings.user_data_folder = options.data_directory;
  settings.additional_arguments = engine_start_arguments(std::nullopt, options.proxy);
  settings.language = user_ui_language();
  // This cast holds because do_create_window is the only place this platform makes windows, and it
  // makes MinimalWindow objects.
  auto environment = create_engine_environment(settings, static_cast<MinimalWindow&>(window).handle());
  if (!environment) return Failure{environment.error()};
  return Failure{"this build does not show web views yet"};
}

Result<std::unique_ptr<Menu>> MinimalPlatform::do_create_menu(MenuSpec, MenuDelegate&) {
  return Failure{"menus are not available in this build"};
}

Result<std::unique_ptr<Tray>> MinimalPlatform::do_create_tray(const TraySpec&, TrayDelegate&) {
  return Failure{"tray icons are not available on this platform"};
}

void MinimalPlatform::do_set_app_theme(std::optional<Theme>) {}

// A single monitor: the primary screen's size from the system metrics, and the work area, which
// leaves out the taskbar, from SPI_GETWORKAREA.
std::vector<Monitor> MinimalPlatform::do_monitors() const {
  Monitor monitor;
  monitor.name = "primary";
  monitor.primary = true;
  monitor.bounds.size = {static_cast<double>(::GetSystemMetrics(SM_CXSCREEN)),
                         static_cast<double>(::GetSystemMetrics(SM_CYSCREEN))};
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  monitor.work_area = {{static_cast<double>(work.left), static_cast<double>(work.top)},
                       {static_cast<double>(work.right - work.left), static_cast<double>(work.bottom - work.top)}};
  return {monitor};
}

Result<web::Position> MinimalPlatform::do_cursor_position() const {
  POINT point{};
  if (!::GetCursorPos(&point)) return Failure{system_text(::GetLastError())};
  return web::Position{static_cast<double>(point.x), static_cast<double>(point.y)};
}

void MinimalPlatform::do_fill_random(std::span<std::uint8_t> bytes) const {
  // The system's preferred generator, ProcessPrng, which cannot fail once the process runs;
  // systems without it (before Windows 10, and Wine) have the same generator behind
  // BCryptGenRandom.
  using Generate = BOOL(WINAPI*)(PBYTE, SIZE_T);
  // A function-local static is initialized once; the library stays loaded and the address is
  // cached, or null when the library or its export is absent.
  static const Generate generate = [] {
    HMODULE module = ::LoadLibraryW(L"bcryptprimitives.dll");
    return module ? reinterpret_cast<Generate>(reinterpret_cast<void*>(::GetProcAddress(module, "ProcessPrng")))
                  : nullptr;
  }();
  if (generate != nullptr) {
    // The process aborts rather than go on with bytes left unfilled.
    if (!generate(bytes.data(), bytes.size())) std::abort();
    return;
  }
  for (std::size_t filled = 0; filled < bytes.size();) {
    // BCryptGenRandom takes a ULONG length, so the buffer is filled in chunks of at most 2^30
    // bytes; 3 GiB takes three calls of 1 GiB each.
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data() + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      std::abort();
    }
    filled += chunk;
  }
}

Result<std::filesystem::path> MinimalPlatform::do_user_data_dir() const {
  PWSTR path = nullptr;
  // The returned path must be freed with CoTaskMemFree whether or not the call succeeded; freeing
  // null does nothing.
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
  std::filesystem::path folder;
  if (SUCCEEDED(result) && path != nullptr) folder = path;
  ::CoTaskMemFree(path);
  if (folder.empty()) return Failure{"the local application data folder is unknown"};
  return folder;
}

std::optional<RgbaImage> MinimalPlatform::do_default_window_icon() const {
  // The icon is loaded square at the system's icon size.
  const int side = ::GetSystemMetrics(SM_CXICON);
  auto* icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(application_icon),
                                               IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
  if (icon == nullptr) return std::nullopt;
  ICONINFO info{};
  std::optional<RgbaImage> image;
  if (::GetIconInfo(icon, &info)) {
    HDC screen = ::GetDC(nullptr);
    // Reads a bitmap as 32-bit pixels, side × side × 4 bytes (32 gives 4096), and fails when fewer
    // than side rows were copied.
    auto read = [&](HBITMAP bitmap) -> Result<std::vector<std::uint8_t>> {
      BITMAPINFO header{};
      header.bmiHeader.biSize = sizeof(header.bmiHeader);
      header.bmiHeader.biWidth = side;
      header.bmiHeader.biHeight = -side;  // top row first
      header.bmiHeader.biPlanes = 1;
      header.bmiHeader.biBitCount = 32;
      header.bmiHeader.biCompression = BI_RGB;
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
      const int copied = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(side), pixels.data(), &header, DIB_RGB_COLORS);
      if (auto checked = check_scan_lines_copied(copied, static_cast<std::uint32_t>(side)); !checked) {
        return Failure{checked.error()};
      }
      return pixels;
    };
    if (info.hbmColor != nullptr) {
      if (auto color = read(info.hbmColor)) {
        // The mask is handed over as a function that reads it, not as pixels already read.
        if (auto rgba = rgba_from_icon_bitmaps(std::move(*color), [&] { return read(info.hbmMask); },
                                               static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side))) {
          image = std::move(*rgba);
        }
      }
      ::DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
    ::ReleaseDC(nullptr, screen);
  }
  ::DestroyIcon(icon);
  return image;
}

}  // namespace orvik::platform::win32

namespace orvik::platform {

// The backend the platform layer builds on Windows is this minimal one.
std::unique_ptr<Platform> make_chosen_backend(const BackendSettings& settings) {
  return std::make_unique<win32::MinimalPlatform>(settings);
}

}  // namespace orvik::platform
