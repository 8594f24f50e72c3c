// The system folders of this process's user from Windows's known folders.
#include "platform/win32/win32_compat.hpp"
// After the Windows headers that these need.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/system_folders.hpp"

namespace orvik::platform {
namespace {

std::optional<std::string> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::string> folder;
  // Folders that do not exist yet are still named: the program creates what it needs.
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path && *path) {
    folder = win32::compat::narrow(path);
  }
  CoTaskMemFree(path);
  return folder;
}

// Without the trailing separator the system adds, except for a drive's root ("C:\").
std::string without_trailing_separator(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return win32::compat::narrow(path);
}

std::optional<std::string> temp_folder() {
  std::wstring path(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
  if (length == 0 || length > path.size()) return std::nullopt;
  path.resize(length);
  return without_trailing_separator(std::move(path));
}

std::optional<std::string> executable_folder() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::nullopt;
  path.resize(length);
  const auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  path.resize(slash + 1);
  return without_trailing_separator(std::move(path));
}

}  // namespace

SystemFolders read_system_folders() {
  SystemFolders folders;
  folders.home = known_folder(FOLDERID_Profile);
  folders.cache = known_folder(FOLDERID_LocalAppData);
  folders.config = known_folder(FOLDERID_RoamingAppData);
  folders.data = known_folder(FOLDERID_RoamingAppData);
  folders.local_data = known_folder(FOLDERID_LocalAppData);
  folders.audio = known_folder(FOLDERID_Music);
  folders.desktop = known_folder(FOLDERID_Desktop);
  folders.document = known_folder(FOLDERID_Documents);
  folders.download = known_folder(FOLDERID_Downloads);
  folders.picture = known_folder(FOLDERID_Pictures);
  folders.public_share = known_folder(FOLDERID_Public);
  folders.template_folder = known_folder(FOLDERID_Templates);
  folders.video = known_folder(FOLDERID_Videos);
  folders.temp = temp_folder();
  // Windows names no per-user folder for programs, fonts or session sockets.
  folders.resource = executable_folder();
  return folders;
}

}  // namespace orvik::platform
