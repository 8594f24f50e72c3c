#pragma once
// The desktop's user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs), which names the user's
// Downloads, Music, Documents … folders in the user's language.

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvik::platform {

// The user-dirs file: $XDG_CONFIG_HOME/user-dirs.dirs when that variable holds an absolute
// path, else ~/.config/user-dirs.dirs.
std::filesystem::path user_dirs_file(std::optional<std::string_view> xdg_config_home,
                                     const std::filesystem::path& home);

// The folder of the `key` line (XDG_DOWNLOAD_DIR, XDG_MUSIC_DIR …) of a user-dirs file's text
// ("$HOME/…" or an absolute path in double quotes, backslash escapes allowed); nothing when the
// text has no usable line. The last usable line wins, as when a shell sources the file.
std::optional<std::filesystem::path> user_dir_entry(std::string_view user_dirs_text, std::string_view key,
                                                    const std::filesystem::path& home);

}  // namespace orvik::platform
