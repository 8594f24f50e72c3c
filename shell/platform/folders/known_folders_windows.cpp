// The system folders on Windows: the known folders by their standard identifiers, the user's
// temporary path and the executable's folder. Windows has no folder for user programs, fonts or
// runtime sockets of the kind the other platforms name, so those stay absent.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <vector>

#include "platform/process.hpp"
#include "platform/folders/system_folders.hpp"

namespace orvik::platform {

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length, nullptr,
                        nullptr);
  return result;
}

std::optional<std::string> known_folder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(result) && path != nullptr && *path != L'\0') folder = utf8(path);
  ::CoTaskMemFree(path);
  return folder;
}

std::optional<std::string> temporary_folder() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0 || length > buffer.size()) return std::nullopt;
  std::wstring path(buffer.data(), length);
  // The system answers with a trailing separator; the folder is named without it.
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return utf8(path);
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
  folders.temp = temporary_folder();
  if (auto folder = executable_dir()) folders.resource = utf8(folder->wstring());
  return folders;
}

}  // namespace orvik::platform
