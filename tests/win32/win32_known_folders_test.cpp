// The path family's system folders from the known folders of the test's Wine prefix.

#include "platform/folders/system_folders.hpp"
#include "platform/win32/win32_compat.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>

namespace orvik::platform {
namespace {

bool is_drive_path(const std::optional<std::string>& path) {
  return path && path->size() >= 3 && std::isalpha(static_cast<unsigned char>((*path)[0])) && (*path)[1] == ':' &&
         (*path)[2] == '\\';
}

TEST(KnownFolders, UserFoldersAreDrivePathsAndTheRestFollowTheirOwnRules) {
  const SystemFolders folders = read_system_folders();
  for (const auto* folder : {&folders.home, &folders.cache, &folders.config, &folders.data, &folders.local_data,
                             &folders.document, &folders.download, &folders.picture, &folders.temp,
                             &folders.resource}) {
    EXPECT_TRUE(is_drive_path(*folder)) << folder->value_or("(none)");
  }
  // Local data lives under the profile, and the cache with it.
  EXPECT_TRUE(folders.local_data->starts_with(*folders.home + "\\")) << *folders.local_data;
  EXPECT_EQ(folders.cache, folders.local_data);
  EXPECT_NE(folders.data, folders.local_data);
  // No trailing separator, as the other folders have none.
  EXPECT_NE(folders.temp->back(), '\\');
  // The folder of the running executable.
  std::array<wchar_t, MAX_PATH> module{};
  GetModuleFileNameW(nullptr, module.data(), MAX_PATH);
  const std::string executable = win32::compat::narrow(module.data());
  EXPECT_EQ(executable.substr(0, executable.find_last_of('\\')), *folders.resource);
  // Windows names no such folders.
  EXPECT_FALSE(folders.executable);
  EXPECT_FALSE(folders.font);
  EXPECT_FALSE(folders.runtime);
}

}  // namespace
}  // namespace orvik::platform
