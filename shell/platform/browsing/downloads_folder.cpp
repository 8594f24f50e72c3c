/*
 * Picks the folder downloads are saved to: the XDG_DOWNLOAD_DIR entry of the user-dirs text when
 * it gives one, otherwise Downloads under home.
 */
#include "platform/browsing/downloads_folder.hpp"

namespace orvik::platform::browsing {

std::optional<std::filesystem::path> download_dir_entry(std::string_view user_dirs_text,
                                                        const std::filesystem::path& home) {
  return user_dir_entry(user_dirs_text, "XDG_DOWNLOAD_DIR", home);
}

std::filesystem::path downloads_folder(std::optional<std::string_view> user_dirs_text,
                                       const std::filesystem::path& home) {
  // No user-dirs text at all goes straight to the fallback.
  if (user_dirs_text) {
    if (auto entry = download_dir_entry(*user_dirs_text, home)) return *entry;
  }
  return home / "Downloads";
}

}  // namespace orvik::platform::browsing
