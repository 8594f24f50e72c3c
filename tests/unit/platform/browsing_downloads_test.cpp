// Download names and the Downloads folder: what a suggested name can and cannot make the client
// write.

#include <gtest/gtest.h>

#include <set>

#include "platform/browsing/download_names.hpp"
#include "platform/browsing/downloads_folder.hpp"

namespace orvik::platform::browsing {
namespace {

// The rows show clean_download_name keeps the text after the last "/" or "\" and drops control
// characters (including NUL, U+0085 and U+202E). It trims leading dots and spaces and trailing
// dots and spaces, and turns invalid UTF-8 bytes into U+FFFD. A name left empty becomes
// "download".
TEST(DownloadNames, HostileSuggestionsBecomePlainNamesInsideTheFolder) {
  struct Case {
    std::string suggested;
    std::string cleaned;
  };
  const std::vector<Case> cases = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"/etc/cron.d/evil", "evil"},
      {"..\\..\\Windows\\system.ini", "system.ini"},
      {"..", "download"},
      {"./", "download"},
      {"", "download"},
      {".bashrc", "bashrc"},
      {"  ...hidden", "hidden"},
      {"name. . ", "name"},
      {"line\nbreak\r\t.txt", "linebreak.txt"},
      {std::string("nul\0byte.txt", 12), "nulbyte.txt"},
      {"a/\x01../b.txt", "b.txt"},
      {"safe\u202Efdp.exe", "safefdp.exe"},
      {"c1\u0085control.txt", "c1control.txt"},
      {"\xff\xfe.txt", "\uFFFD\uFFFD.txt"},
      {"résumé 2024.pdf", "résumé 2024.pdf"},
  };
  for (const auto& [suggested, cleaned] : cases) {
    // Each suggestion is streamed on failure; some contain control bytes, so the output may look
    // garbled.
    EXPECT_EQ(clean_download_name(suggested), cleaned) << suggested;
  }
}

// 150 two-byte "é" plus ".pdf" is 304 bytes. The result must fit in 200 bytes by cutting the stem
// at a whole character while keeping ".pdf".
TEST(DownloadNames, LongNamesAreCutOnACharacterBoundaryKeepingTheExtension) {
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += "é";  // 300 bytes
  const std::string cleaned = clean_download_name(long_name + ".pdf");
  EXPECT_LE(cleaned.size(), 200u);
  EXPECT_TRUE(cleaned.ends_with("é.pdf")) << cleaned;
}

// The number goes before the last extension only ("archive.tar (2).gz"); zero leaves the name
// unchanged and a name without a dot simply gains the suffix.
TEST(DownloadNames, NumberedNamesGoBeforeTheExtension) {
  EXPECT_EQ(numbered_download_name("report.pdf", 0), "report.pdf");
  EXPECT_EQ(numbered_download_name("report.pdf", 1), "report (1).pdf");
  EXPECT_EQ(numbered_download_name("archive.tar.gz", 2), "archive.tar (2).gz");
  EXPECT_EQ(numbered_download_name("README", 3), "README (3)");
}

// Trace: "report.pdf" and "(1)" are taken, so "(2)" is reserved. The next call finds "(2)" and
// "(3)" taken and reserves "(4)". "other.txt" is free and keeps its plain name.
TEST(DownloadNames, TheFirstFreeNameIsReservedAndNoTakenOneIsReused) {
  std::set<std::filesystem::path> taken = {"/dl/report.pdf", "/dl/report (1).pdf", "/dl/report (3).pdf"};
  // Reports whether the path was newly claimed, using the set's insert result, so a reserved name
  // is seen as taken by later calls.
  const ReserveFile reserve = [&](const std::filesystem::path& path) { return taken.insert(path).second; };
  EXPECT_EQ(reserve_download_path("/dl", "report.pdf", reserve), std::filesystem::path("/dl/report (2).pdf"));
  EXPECT_EQ(reserve_download_path("/dl", "report.pdf", reserve), std::filesystem::path("/dl/report (4).pdf"));
  EXPECT_EQ(reserve_download_path("/dl", "other.txt", reserve), std::filesystem::path("/dl/other.txt"));
  const ReserveFile nothing_free = [](const std::filesystem::path&) { return false; };
  // When every reservation is refused and 5 is passed last, the result converts to false.
  EXPECT_FALSE(reserve_download_path("/dl", "report.pdf", nothing_free, 5));
}

// XDG_DOWNLOAD_DIR must be the exact key, with spaces allowed around it and "=". The value must be
// double-quoted, may escape a quote with a backslash, and must be absolute or start with "$HOME"
// followed by "/" or nothing. ".." is resolved against the text. Otherwise, including a missing or
// empty file, the result is Downloads in home.
TEST(DownloadsFolder, TheUserDirsEntryOrElseDownloadsInHome) {
  const std::filesystem::path home = "/home/amina";
  struct Case {
    std::optional<std::string> file;
    std::filesystem::path folder;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "/home/amina/Downloads"},
      {"", "/home/amina/Downloads"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Vipakuliwa\"\n",
       "/home/amina/Vipakuliwa"},
      {"XDG_DOWNLOAD_DIR=\"/srv/downloads\"", "/srv/downloads"},
      {"  XDG_DOWNLOAD_DIR = \"$HOME/My\\\"Files\"", "/home/amina/My\"Files"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/amina"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a/../b\"", "/home/amina/b"},
      // Relative, unquoted, unterminated or "$HOMEX" values are no folder.
      {"XDG_DOWNLOAD_DIR=\"Downloads\"", "/home/amina/Downloads"},
      {"XDG_DOWNLOAD_DIR=$HOME/x", "/home/amina/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/x", "/home/amina/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/y\"", "/home/amina/Downloads"},
      {"XDG_DOWNLOAD_DIRS=\"/elsewhere\"", "/home/amina/Downloads"},
  };
  for (const auto& [file, folder] : cases) {
    EXPECT_EQ(downloads_folder(file, home), folder) << file.value_or("(no file)");
  }
}

// A relative or absent config directory falls back to ".config" under home.
TEST(DownloadsFolder, TheUserDirsFileFollowsXdgConfigHomeOnlyWhenAbsolute) {
  EXPECT_EQ(user_dirs_file("/cfg", "/home/a"), std::filesystem::path("/cfg/user-dirs.dirs"));
  EXPECT_EQ(user_dirs_file("relative", "/home/a"), std::filesystem::path("/home/a/.config/user-dirs.dirs"));
  EXPECT_EQ(user_dirs_file(std::nullopt, "/home/a"), std::filesystem::path("/home/a/.config/user-dirs.dirs"));
}

}  // namespace
}  // namespace orvik::platform::browsing
