#pragma once
// Where a Linux desktop keeps the user's folders: the XDG base directories (from the XDG_*
// variables when they hold absolute paths, else their defaults under home) and the user
// directories of user-dirs.dirs (else the English folder name under home).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folders/system_folders.hpp"

namespace orvik::platform {

struct XdgInputs {
  // The process environment.
  std::function<std::optional<std::string>(std::string_view name)> variable;
  // The home folder of the user database, for when HOME is unset.
  std::optional<std::string> account_home;
  // The text of a file, or nothing when it cannot be read.
  std::function<std::optional<std::string>(const std::string& path)> read_file;
  // The folder that holds the running executable.
  std::optional<std::string> executable_dir;
};

[[nodiscard]] SystemFolders xdg_system_folders(const XdgInputs& inputs);

}  // namespace orvik::platform
