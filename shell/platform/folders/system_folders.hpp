#pragma once
// The folders the system names for the user and the program, as the platform finds them. Each
// is absent when the system has no such folder or cannot say where it is. Paths are text in the
// flavour's own form ("C:\Users\a" or "/home/a").

#include <optional>
#include <string>

namespace orvik::platform {

struct SystemFolders {
  std::optional<std::string> home;        // the user's profile folder
  std::optional<std::string> cache;       // per-user cache
  std::optional<std::string> config;      // per-user configuration
  std::optional<std::string> data;        // per-user data (roaming where that differs)
  std::optional<std::string> local_data;  // per-user data kept on this machine; holds the engine's data
  std::optional<std::string> audio;
  std::optional<std::string> desktop;
  std::optional<std::string> document;
  std::optional<std::string> download;
  std::optional<std::string> picture;
  std::optional<std::string> public_share;
  std::optional<std::string> template_folder;
  std::optional<std::string> video;
  std::optional<std::string> temp;
  std::optional<std::string> executable;  // the user's own programs
  std::optional<std::string> font;        // the user's own fonts
  std::optional<std::string> runtime;     // per-session sockets and the like
  std::optional<std::string> resource;    // the folder that holds the running executable
};

// The folders of this process's user as the operating system names them (on Linux and other
// Unix systems the XDG folders, xdg_folders.hpp). Any thread.
[[nodiscard]] SystemFolders read_system_folders();

}  // namespace orvik::platform
