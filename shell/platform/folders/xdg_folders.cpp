/*
 * Works out every SystemFolders entry from injected inputs: an environment lookup, the account
 * home, a file reader and the executable folder. Home is settled first, because the base
 * directories default below it. The user directories come from the user-dirs file, found through
 * XDG_CONFIG_HOME and home. Without a home, only temp, runtime, resource and the base directories
 * named by absolute variables are set, along with local_data and font, which follow from data.
 */
#include "platform/folders/xdg_folders.hpp"

#include <array>
#include <filesystem>

#include "platform/folders/user_dirs.hpp"

namespace orvik::platform {

namespace {

// A value counts only when present and starting with '/'; a relative path is treated as unset.
bool is_absolute(const std::optional<std::string>& value) { return value && value->starts_with('/'); }

// XDG folders are POSIX paths wherever these rules run: joined with '/', also on a Windows host.
std::string under(const std::string& folder, std::string_view name) {
  return (std::filesystem::path(folder) / name).generic_string();
}

struct UserDir {
  std::string_view key;
  std::string_view default_name;
  // A member pointer naming the SystemFolders field this entry fills.
  std::optional<std::string> SystemFolders::*folder;
};

// One entry for each user directory. The default name is used below home when the file has no
// usable line for the key.
constexpr std::array user_dirs = {
    UserDir{"XDG_MUSIC_DIR", "Music", &SystemFolders::audio},
    UserDir{"XDG_DESKTOP_DIR", "Desktop", &SystemFolders::desktop},
    UserDir{"XDG_DOCUMENTS_DIR", "Documents", &SystemFolders::document},
    UserDir{"XDG_DOWNLOAD_DIR", "Downloads", &SystemFolders::download},
    UserDir{"XDG_PICTURES_DIR", "Pictures", &SystemFolders::picture},
    UserDir{"XDG_PUBLICSHARE_DIR", "Public", &SystemFolders::public_share},
    UserDir{"XDG_TEMPLATES_DIR", "Templates", &SystemFolders::template_folder},
    UserDir{"XDG_VIDEOS_DIR", "Videos", &SystemFolders::video},
};

}  // namespace

SystemFolders xdg_system_folders(const XdgInputs& inputs) {
  const auto variable = [&inputs](std::string_view name) -> std::optional<std::string> {
    // A missing environment function behaves like an empty environment.
    return inputs.variable ? inputs.variable(name) : std::nullopt;
  };
  SystemFolders folders;
  folders.resource = inputs.executable_dir;
  const auto tmpdir = variable("TMPDIR");
  // temp always gets a value, falling back to /tmp.
  folders.temp = is_absolute(tmpdir) ? *tmpdir : "/tmp";
  if (const auto runtime = variable("XDG_RUNTIME_DIR"); is_absolute(runtime)) folders.runtime = runtime;

  const auto home_variable = variable("HOME");
  if (is_absolute(home_variable)) {
    folders.home = home_variable;
  } else if (is_absolute(inputs.account_home)) {
    folders.home = inputs.account_home;
  }
  // Each base directory from its variable when that holds an absolute path, else its default
  // under home (none without a home).
  const auto base = [&](std::string_view name, std::string_view default_below) -> std::optional<std::string> {
    if (auto value = variable(name); is_absolute(value)) return value;
    if (!folders.home) return std::nullopt;
    return under(*folders.home, default_below);
  };
  // Kept raw for locating user-dirs.dirs, since user_dirs_file applies its own absolute-path
  // check.
  const auto config_variable = variable("XDG_CONFIG_HOME");
  folders.config = base("XDG_CONFIG_HOME", ".config");
  folders.cache = base("XDG_CACHE_HOME", ".cache");
  folders.data = base("XDG_DATA_HOME", ".local/share");
  // local_data names the same folder as data here.
  folders.local_data = folders.data;
  if (folders.data) folders.font = under(*folders.data, "fonts");
  // Without a home, ~/.local/bin and the user directories cannot be placed, so they stay absent.
  if (!folders.home) return folders;
  folders.executable = under(*folders.home, ".local/bin");

  const std::filesystem::path home(*folders.home);
  std::optional<std::string> user_dirs_text;
  if (inputs.read_file) {
    const std::optional<std::string_view> config_home =
        config_variable ? std::optional<std::string_view>(*config_variable) : std::nullopt;
    // An unreadable file leaves user_dirs_text empty, and every user directory then takes its
    // default name.
    user_dirs_text = inputs.read_file(user_dirs_file(config_home, home).generic_string());
  }
  for (const auto& dir : user_dirs) {
    std::optional<std::filesystem::path> entry;
    if (user_dirs_text) entry = user_dir_entry(*user_dirs_text, dir.key, home);
    // For example, with home /home/a and no usable XDG_MUSIC_DIR line, audio becomes
    // /home/a/Music.
    folders.*dir.folder = entry ? entry->generic_string() : under(*folders.home, dir.default_name);
  }
  return folders;
}

}  // namespace orvik::platform
