#pragma once
// Where downloads go: the user's Downloads folder as the desktop's user-dirs file names it, else
// "Downloads" in the home folder.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/folders/user_dirs.hpp"

namespace orvik::platform::browsing {

using platform::user_dirs_file;

// The folder of the XDG_DOWNLOAD_DIR line of a user-dirs file's text; nothing when the text has
// no usable line.
std::optional<std::filesystem::path> download_dir_entry(std::string_view user_dirs_text,
                                                        const std::filesystem::path& home);

// The Downloads folder: the entry of the user-dirs file when there is one, else home/Downloads.
std::filesystem::path downloads_folder(std::optional<std::string_view> user_dirs_text,
                                       const std::filesystem::path& home);

}  // namespace orvik::platform::browsing
