#pragma once
// Where downloads go: the user's Downloads folder as the desktop's user-dirs file names it, else
// "Downloads" in the home folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvik::platform::browsing {

// The user-dirs file: $XDG_CONFIG_HOME/user-dirs.dirs when that variable holds an absolute
// path, else ~/.config/user-dirs.dirs.
std::filesystem::path user_dirs_file(std::optional<std::string_view> xdg_config_home,
                                     const std::filesystem::path& home);

// The folder of the XDG_DOWNLOAD_DIR line of a user-dirs file's text ("$HOME/…" or an absolute
// path in double quotes, backslash escapes allowed); nothing when the text has no usable line.
std::optional<std::filesystem::path> download_dir_entry(std::string_view user_dirs_text,
                                                        const std::filesystem::path& home);

// The Downloads folder: the entry of the user-dirs file when there is one, else home/Downloads.
std::filesystem::path downloads_folder(std::optional<std::string_view> user_dirs_text,
                                       const std::filesystem::path& home);

}  // namespace orvik::platform::browsing
