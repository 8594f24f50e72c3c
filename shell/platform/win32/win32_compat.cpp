/*
 * Wraps system calls that only some Windows releases export. Each wrapper looks its function up by
 * name on first use, keeps the pointer (or null) in a function-local static, and falls back when
 * the export is missing: to 96 dots per inch, to the older call, or to doing nothing. error_text
 * turns a system message into UTF-8 with the header's conversions.
 */
#include "platform/win32/win32_compat.hpp"

namespace orvik::platform::win32::compat {
namespace {

// Reuses a module already loaded before loading it, and returns null when the library or the
// export is missing; nothing here frees a library it loads, so cached pointers stay usable.
template <class Function>
Function lookup(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  if (!module) return nullptr;
  // Going through void* avoids a direct cast between unrelated function pointer types, which GCC
  // warns about.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

UINT dpi_for_window(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // The lookup runs once per process; later calls reuse the cached pointer, or the cached null.
  static const auto get = lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  // A null window or a zero answer falls back to the default of 96.
  const UINT dpi = get && window ? get(window) : 0;
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

UINT dpi_for_monitor(HMONITOR monitor) {
  // MDT_EFFECTIVE_DPI is 0.
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto get = lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  // Only the horizontal value is used, and zero counts as failure.
  if (get && monitor && SUCCEEDED(get(monitor, 0, &x, &y)) && x) return x;
  return USER_DEFAULT_SCREEN_DPI;
}

int system_metric_for_dpi(int index, UINT dpi) {
  using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
  static const auto get = lookup<GetSystemMetricsForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
  if (get) return get(index, dpi);
  // Scales the unscaled metric by hand: a metric of 20 at 144 dots per inch gives MulDiv(20, 144,
  // 96) = 30.
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

BOOL adjust_window_rect_for_dpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi) {
  using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = lookup<AdjustFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (adjust) return adjust(rect, style, menu, ex_style, dpi);
  // The older call takes no resolution, so `dpi` has no effect on this path.
  return AdjustWindowRectEx(rect, style, menu, ex_style);
}

void become_dpi_aware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  static const auto set = lookup<SetContextFn>(L"user32.dll", "SetProcessDpiAwarenessContext");
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is the handle value -4.
  if (set && set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return;
  using SetAwareFn = BOOL(WINAPI*)();
  // Reached when the newer call is missing or refuses; this older call is not cached and gives
  // system-wide awareness only.
  if (const auto aware = lookup<SetAwareFn>(L"user32.dll", "SetProcessDPIAware")) aware();
}

OsVersion os_version() {
  // RTL_OSVERSIONINFOW and OSVERSIONINFOW share their layout.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const auto get = lookup<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // A missing export or a nonzero status gives the all-zero version.
  if (!get || get(&info) != 0) return {};
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

bool set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size) {
  using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const auto set = lookup<SetAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
  return set && SUCCEEDED(set(window, attribute, value, size));
}

void extend_frame_into_client(HWND window, int margin) {
  // Matches the four-int margins layout, in left, right, top, bottom order.
  struct Margins {
    int left, right, top, bottom;
  };
  using ExtendFn = HRESULT(WINAPI*)(HWND, const Margins*);
  static const auto extend = lookup<ExtendFn>(L"dwmapi.dll", "DwmExtendFrameIntoClientArea");
  const Margins margins{margin, margin, margin, margin};
  // Nothing happens without the export, and the call's result is not checked.
  if (extend) extend(window, &margins);
}

void exclude_from_capture(HWND window, bool exclude) {
  using SetAffinityFn = BOOL(WINAPI*)(HWND, DWORD);
  static const auto set = lookup<SetAffinityFn>(L"user32.dll", "SetWindowDisplayAffinity");
  if (!set) return;
  // Excluded from capture (0x11) from Windows 10 2004 on; a black rectangle (1) before it.
  constexpr DWORD none = 0;
  constexpr DWORD exclude_from_capture = 0x11;
  constexpr DWORD monitor = 1;
  // Turning exclusion off clears the affinity; turning it on tries the capture-exclusion value
  // first and falls back to the older value when the system refuses it.
  if (!exclude) {
    set(window, none);
  } else if (!set(window, exclude_from_capture)) {
    set(window, monitor);
  }
}

bool system_says_dark() {
  // Exported by ordinal 132 only, from Windows 10 1809 on.
  using ShouldAppsUseDarkModeFn = BOOL(WINAPI*)();
  static const auto should =
      lookup<ShouldAppsUseDarkModeFn>(L"uxtheme.dll", reinterpret_cast<const char*>(static_cast<ULONG_PTR>(132)));
  // A missing export reads as light.
  return should && should();
}

std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, so it must be handed back through LocalFree whatever the
  // outcome.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // An unknown code becomes text such as "error 5".
  std::wstring text = length && buffer ? std::wstring(buffer, length) : L"error " + std::to_wstring(code);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return narrow(text);
}

}  // namespace orvik::platform::win32::compat
