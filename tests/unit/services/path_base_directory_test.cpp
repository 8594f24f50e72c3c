// The base folders by number: decoding `directory`, and where each folder is on either flavour.

#include <string>
#include <vector>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "services/path/base_directory.hpp"

namespace orvik::services::path {
namespace {

// Program folders are system folders with this identifier joined on.
constexpr const char* identifier = "tz.co.example.app";

// Config and data share Roaming, while cache and local data share Local. The temp folder's
// trailing backslash is kept exactly as given, as case 12 shows.
platform::SystemFolders windows_folders() {
  platform::SystemFolders folders;
  folders.home = "C:\\Users\\amina";
  folders.config = folders.data = "C:\\Users\\amina\\AppData\\Roaming";
  folders.cache = folders.local_data = "C:\\Users\\amina\\AppData\\Local";
  folders.download = "C:\\Users\\amina\\Downloads";
  folders.resource = "C:\\Program Files\\App";
  folders.temp = "C:\\Users\\amina\\AppData\\Local\\Temp\\";
  return folders;
}

// No download, temp or resource folder is set here, so those numbers are unknown on the unix side.
// Only this set has a runtime folder.
platform::SystemFolders unix_folders() {
  platform::SystemFolders folders;
  folders.home = "/home/amina";
  folders.config = "/home/amina/.config";
  folders.data = folders.local_data = "/home/amina/.local/share";
  folders.cache = "/home/amina/.cache";
  folders.runtime = "/run/user/1000";
  return folders;
}

// The number is cast unchecked, so only numbers from 1 to 23 are meaningful here. A failure is
// turned into "error: " plus its message, so found and missing folders compare as plain strings.
std::string answer(Syntax syntax, int number, const platform::SystemFolders& folders) {
  auto folder = base_folder(syntax, static_cast<BaseDirectory>(number), folders, identifier);
  return folder ? *folder : "error: " + folder.error();
}

// Worked pairs: 13 is config plus the identifier, 14 is data, 15 is local data, 16 is cache, and
// 17 is local data, then the identifier, then "logs". Each is joined with the flavour's own
// separator. 19 and 20 are unknown with either folder set.
TEST(PathBaseDirectory, TheProgramsFoldersAreSystemFoldersJoinedWithTheIdentifier) {
  struct Case {
    int number;
    std::string windows;
    std::string unix;
  };
  const std::vector<Case> cases = {
      {3, "C:\\Users\\amina\\AppData\\Roaming", "/home/amina/.config"},
      {7, "C:\\Users\\amina\\Downloads", "error: unknown path"},
      {12, "C:\\Users\\amina\\AppData\\Local\\Temp\\", "error: unknown path"},
      {13, "C:\\Users\\amina\\AppData\\Roaming\\tz.co.example.app", "/home/amina/.config/tz.co.example.app"},
      {14, "C:\\Users\\amina\\AppData\\Roaming\\tz.co.example.app", "/home/amina/.local/share/tz.co.example.app"},
      {15, "C:\\Users\\amina\\AppData\\Local\\tz.co.example.app", "/home/amina/.local/share/tz.co.example.app"},
      {16, "C:\\Users\\amina\\AppData\\Local\\tz.co.example.app", "/home/amina/.cache/tz.co.example.app"},
      {17, "C:\\Users\\amina\\AppData\\Local\\tz.co.example.app\\logs", "/home/amina/.local/share/tz.co.example.app/logs"},
      {19, "error: unknown path", "error: unknown path"},
      {20, "error: unknown path", "error: unknown path"},
      {21, "C:\\Users\\amina", "/home/amina"},
      {22, "error: unknown path", "/run/user/1000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(Syntax::windows, c.number, windows_folders()), c.windows) << c.number;
    EXPECT_EQ(answer(Syntax::unix, c.number, unix_folders()), c.unix) << c.number;
  }
  // Without the folder they are made from, the program's own folders are unknown too.
  EXPECT_EQ(answer(Syntax::unix, 13, {}), "error: unknown path");
  EXPECT_EQ(answer(Syntax::unix, 17, {}), "error: unknown path");
}

// Three kinds of refusal: a number that fits in 16 bits but lies outside 1 to 23 (0, 24, 65535)
// lists the allowed values; a number outside the 16-bit range, or a negative one, names u16; and a
// float, string or null reports its JSON type.
TEST(PathBaseDirectory, DirectoryIsANumberFromOneToTwentyThree) {
  const std::string expected_list =
      "expected one of: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23";
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"0", "invalid value: 0, " + expected_list},
      {"24", "invalid value: 24, " + expected_list},
      {"65535", "invalid value: 65535, " + expected_list},
      {"65536", "invalid value: integer `65536`, expected u16"},
      {"-1", "invalid value: integer `-1`, expected u16"},
      {"1.5", "invalid type: floating point `1.5`, expected u16"},
      {"\"7\"", "invalid type: string \"7\", expected u16"},
      {"null", "invalid type: null, expected u16"},
  };
  for (const auto& [json, message] : refused) {
    // The decoder takes an already parsed JSON value, so quoted "7" arrives as a string and is
    // refused by type, not by value.
    const auto decoded = decode_base_directory(boost::json::parse(json));
    ASSERT_FALSE(decoded) << json;
    EXPECT_EQ(decoded.error(), message);
  }
  EXPECT_EQ(*decode_base_directory(boost::json::parse("1")), BaseDirectory::audio);
  EXPECT_EQ(*decode_base_directory(boost::json::parse("23")), BaseDirectory::template_folder);
}

}  // namespace
}  // namespace orvik::services::path
