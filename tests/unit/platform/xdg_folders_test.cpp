// Where a Linux desktop keeps the user's folders: XDG variables with their defaults, and the
// user directories of user-dirs.dirs.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/folders/xdg_folders.hpp"

namespace orvik::platform {
namespace {

// Builds inputs from plain maps: a variable or file missing from its map reads as absent. Files
// default to none, so without them no user-dirs file is found and the user folders keep their
// defaults.
XdgInputs inputs_with(std::map<std::string, std::string> environment, std::map<std::string, std::string> files = {}) {
  XdgInputs inputs;
  // The map is captured by value because the parameter dies when this function returns while the
  // lambda lives on in the returned inputs.
  inputs.variable = [environment](std::string_view name) -> std::optional<std::string> {
    const auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  // Files are looked up by their full path, so a test must key a file under the exact path the
  // folder logic builds, such as "/cfg/user-dirs.dirs".
  inputs.read_file = [files](const std::string& path) -> std::optional<std::string> {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
  // This value comes back unchanged as the resource folder.
  inputs.executable_dir = "/usr/lib/app";
  return inputs;
}

// With only HOME set, every folder is derived from it.
TEST(XdgFolders, DefaultsUnderHome) {
  const SystemFolders folders = xdg_system_folders(inputs_with({{"HOME", "/home/amina"}}));
  EXPECT_EQ(folders.home, "/home/amina");
  EXPECT_EQ(folders.config, "/home/amina/.config");
  EXPECT_EQ(folders.cache, "/home/amina/.cache");
  EXPECT_EQ(folders.data, "/home/amina/.local/share");
  // With no variables set, local data is the same folder as data.
  EXPECT_EQ(folders.local_data, "/home/amina/.local/share");
  // The font folder follows local data: when XDG_DATA_HOME is "/data", it is "/data/fonts".
  EXPECT_EQ(folders.font, "/home/amina/.local/share/fonts");
  EXPECT_EQ(folders.executable, "/home/amina/.local/bin");
  EXPECT_EQ(folders.audio, "/home/amina/Music");
  EXPECT_EQ(folders.download, "/home/amina/Downloads");
  EXPECT_EQ(folders.public_share, "/home/amina/Public");
  EXPECT_EQ(folders.template_folder, "/home/amina/Templates");
  // The default temp folder does not depend on HOME, so it is still present when no home is known.
  EXPECT_EQ(folders.temp, "/tmp");
  EXPECT_EQ(folders.resource, "/usr/lib/app");
  // The runtime folder has no default; it exists only when XDG_RUNTIME_DIR is set.
  EXPECT_EQ(folders.runtime, std::nullopt);
}

// A relative XDG_CACHE_HOME is dropped as if it were unset, so the cache falls back to its default
// under HOME.
TEST(XdgFolders, AbsoluteVariablesWinAndRelativeOnesAreIgnored) {
  const SystemFolders folders = xdg_system_folders(inputs_with({
      {"HOME", "/home/amina"},
      {"XDG_CONFIG_HOME", "/cfg"},
      {"XDG_CACHE_HOME", "relative/cache"},
      {"XDG_DATA_HOME", "/data"},
      {"XDG_RUNTIME_DIR", "/run/user/1000"},
      {"TMPDIR", "/var/tmp"},
  }));
  EXPECT_EQ(folders.config, "/cfg");
  EXPECT_EQ(folders.cache, "/home/amina/.cache");
  EXPECT_EQ(folders.local_data, "/data");
  EXPECT_EQ(folders.font, "/data/fonts");
  EXPECT_EQ(folders.runtime, "/run/user/1000");
  EXPECT_EQ(folders.temp, "/var/tmp");
}

// The user-dirs file is looked up in the config folder, which here comes from XDG_CONFIG_HOME.
// "$HOME" is expanded, the quotes are stripped, spaces are kept, comment lines are skipped, and
// absolute values stand as written.
TEST(XdgFolders, UserDirectoriesComeFromTheUserDirsFileOfTheConfigFolder) {
  const std::string text =
      "# written by xdg-user-dirs-update\n"
      "XDG_MUSIC_DIR=\"$HOME/Muziki\"\n"
      "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n"
      "XDG_DESKTOP_DIR=\"$HOME/Eneo kazi\"\n"
      "XDG_VIDEOS_DIR=\"Videos\"\n";  // relative: no folder, the default stays
  const SystemFolders folders =
      xdg_system_folders(inputs_with({{"HOME", "/home/amina"}, {"XDG_CONFIG_HOME", "/cfg"}}, {{"/cfg/user-dirs.dirs", text}}));
  EXPECT_EQ(folders.audio, "/home/amina/Muziki");
  EXPECT_EQ(folders.download, "/srv/downloads");
  EXPECT_EQ(folders.desktop, "/home/amina/Eneo kazi");
  EXPECT_EQ(folders.video, "/home/amina/Videos");
  // A key the file lacks keeps its default under HOME.
  EXPECT_EQ(folders.document, "/home/amina/Documents");
}

// When HOME is unset, the account's home is used. A relative HOME counts as no home, and so do the
// home itself and every folder derived from it. Folders from absolute variables, and the temp
// folder, are still given.
TEST(XdgFolders, HomeFromTheUserDatabaseWhenHomeIsUnsetAndNothingUnderHomeWithout) {
  XdgInputs inputs = inputs_with({});
  inputs.account_home = "/home/from-passwd";
  EXPECT_EQ(xdg_system_folders(inputs).config, "/home/from-passwd/.config");

  const SystemFolders homeless = xdg_system_folders(inputs_with({{"HOME", "relative"}, {"XDG_DATA_HOME", "/data"}}));
  EXPECT_EQ(homeless.home, std::nullopt);
  EXPECT_EQ(homeless.config, std::nullopt);
  EXPECT_EQ(homeless.download, std::nullopt);
  EXPECT_EQ(homeless.local_data, "/data");
  EXPECT_EQ(homeless.temp, "/tmp");
}

}  // namespace
}  // namespace orvik::platform
