#pragma once
// The Windows program these tests examine: ORVIK_PROGRAM (a Windows path) when set, which the
// installer test uses for the installed copy; otherwise the built one beside the test program.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

inline std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
  return result;
}

inline std::wstring program_path() {
  if (const wchar_t* given = ::_wgetenv(L"ORVIK_PROGRAM"); given != nullptr && *given != L'\0') return given;
  std::vector<wchar_t> buffer(32768);
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  std::wstring path(buffer.data(), length);
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + L"korvanta-tech-desktop.exe";
}
