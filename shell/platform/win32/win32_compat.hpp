#pragma once
// The Windows headers as the backend uses them, the declarations older MinGW-w64 headers lack,
// the calls that only newer Windows releases have (looked up at run time), and the text
// conversions between the program's UTF-8 and the system's UTF-16.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvik::platform::win32::compat {

// Per-monitor scaling: a window's dots per inch, and the frame metrics and window rectangles at
// that resolution. Releases before Windows 10 1607 lack the calls; they run at 96 dots per inch.
UINT dpi_for_window(HWND window);
UINT dpi_for_monitor(HMONITOR monitor);
int system_metric_for_dpi(int index, UINT dpi);
BOOL adjust_window_rect_for_dpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi);
// Asks for per-monitor (version 2) awareness for the process; earlier releases keep theirs.
void become_dpi_aware();

// The release as the kernel reports it (GetVersionEx answers what the manifest admits).
struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
};
OsVersion os_version();

// Sets a window attribute through the desktop window manager; false when the manager refuses or
// is missing.
bool set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size);

// Lets the desktop window manager draw a shadow around a window without a frame (a margin of
// one pixel), or none (zero).
void extend_frame_into_client(HWND window, int margin);
// Keeps a window out of screen captures (false: lets it in again).
void exclude_from_capture(HWND window, bool exclude);

// The system's own answer to whether apps should use dark mode (the theme library's unnamed
// export); false where the call does not exist.
bool system_says_dark();

inline std::wstring wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), length);
  return text;
}

inline std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), length, nullptr,
                        nullptr);
  }
  return text;
}

// The system's message for an error code, without its trailing line break.
std::string error_text(DWORD code);

}  // namespace orvik::platform::win32::compat
