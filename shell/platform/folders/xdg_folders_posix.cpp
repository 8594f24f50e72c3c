// The XDG folders of this process: its environment, the user database and the user-dirs file.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/process.hpp"
#include "platform/folders/system_folders.hpp"
#include "platform/folders/xdg_folders.hpp"

namespace orvik::platform {

namespace {

std::optional<std::string> account_home() {
  // sysconf returns -1 when it has no limit to report, and 16384 bytes are then used for the
  // entry's strings.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A failed lookup, or no entry for this user, gives no account home.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  if (found->pw_dir == nullptr) return std::nullopt;
  return std::string(found->pw_dir);
}

std::optional<std::string> read_text(const std::string& path) {
  // Binary mode keeps the text byte for byte, and the whole file is read through its stream
  // buffer.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return std::move(text).str();
}

}  // namespace

// Fills XdgInputs from the live process and leaves the rules to xdg_system_folders.
SystemFolders read_system_folders() {
  XdgInputs inputs;
  inputs.variable = [](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(std::string(name).c_str());
    // An empty variable counts as unset, the same as a missing one.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
  inputs.account_home = account_home();
  inputs.read_file = read_text;
  // Without a known executable folder, resource stays absent.
  if (auto folder = executable_dir()) inputs.executable_dir = folder->string();
  return xdg_system_folders(inputs);
}

}  // namespace orvik::platform
