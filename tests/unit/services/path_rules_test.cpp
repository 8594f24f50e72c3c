// The path commands' arithmetic on both flavours: the windows rules as the page contract defines
// them, the unix rules as POSIX paths behave.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/path/path_rules.hpp"

namespace orvik::services::path {
namespace {

// Pairs a path flavour with one input and the single string the function under test must return
// for it. The Normalize and AppendContained tests both use this shape.
struct TextCase {
  Syntax syntax;
  std::string input;
  std::string expected;
};

// Used only to label failure messages. Any syntax other than windows prints as "unix".
std::string name_of(Syntax syntax) { return syntax == Syntax::windows ? "windows" : "unix"; }

// Beyond the commented groups, the table pins these rules. An empty or fully cancelled path gives
// ".". A trailing separator survives, so "a/b/../c/" gives "a\\c\\". Forward slashes become
// backslashes on windows. A ".." is dropped only together with a name before it: in "a/../../b"
// the "a" absorbs the first "..", and the second has nothing left to absorb and stays, giving
// "..\\b".
TEST(PathRules, Normalize) {
  const std::vector<TextCase> cases = {
      {Syntax::windows, "", "."},
      {Syntax::windows, ".", "."},
      {Syntax::windows, "./", "."},
      {Syntax::windows, "..", ".."},
      {Syntax::windows, "a/b/../c/", "a\\c\\"},
      {Syntax::windows, "a/./b//c", "a\\b\\c"},
      {Syntax::windows, "a/..", "."},
      // A relative path keeps the ".." that nothing precedes; a rooted one cannot climb above it.
      {Syntax::windows, "../a", "..\\a"},
      {Syntax::windows, "a/../../b", "..\\b"},
      {Syntax::windows, "C:\\..\\..\\a", "C:\\a"},
      {Syntax::windows, "\\..\\a", "\\a"},
      // The root comes back once; a bare drive stays relative to its current folder.
      {Syntax::windows, "C:\\", "C:\\"},
      {Syntax::windows, "C:/", "C:\\"},
      {Syntax::windows, "C:", "C:"},
      {Syntax::windows, "C:a\\..\\b", "C:b"},
      {Syntax::windows, "C:..\\a", "C:..\\a"},
      {Syntax::windows, "c:/Users/./a/", "c:\\Users\\a\\"},
      {Syntax::windows, "\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
      {Syntax::windows, "\\\\server\\share", "\\\\server\\share\\"},
      {Syntax::windows, "\\\\.\\COM1", "\\\\.\\COM1\\"},
      // The extended-length prefix goes where the path means the same without it.
      {Syntax::windows, "\\\\?\\C:\\a\\b", "C:\\a\\b"},
      {Syntax::windows, "\\\\?\\C:\\a\\..\\b", "C:\\b"},
      {Syntax::windows, "\\\\?\\UNC\\server\\share\\a", "\\\\server\\share\\a"},
      {Syntax::windows, "\\\\?\\C:\\con", "\\\\?\\C:\\con"},
      {Syntax::windows, "\\\\?\\C:\\Nul.txt", "\\\\?\\C:\\Nul.txt"},
      {Syntax::windows, "\\\\?\\C:\\trailing.", "\\\\?\\C:\\trailing."},
      {Syntax::windows, "\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b"},
      {Syntax::windows, "\\\\?\\C:", "\\\\?\\C:"},
      {Syntax::windows, "\\\\?\\pipe\\name", "\\\\?\\pipe\\name"},
      {Syntax::windows, "\\\\?\\C:\\" + std::string(300, 'x'), "\\\\?\\C:\\" + std::string(300, 'x')},
      {Syntax::unix, "", "."},
      {Syntax::unix, ".", "."},
      {Syntax::unix, "..", ".."},
      {Syntax::unix, "../../a", "../../a"},
      {Syntax::unix, "/a//b/./../c/", "/a/c/"},
      {Syntax::unix, "/..", "/"},
      {Syntax::unix, "//", "/"},
      {Syntax::unix, "a/..", "."},
      // On unix a backslash and a drive are ordinary characters of a name.
      {Syntax::unix, "a\\b/../C:", "C:"},
  };
  // EXPECT rather than ASSERT, so every failing case is reported, each labelled with its flavour
  // and input.
  for (const auto& [syntax, input, expected] : cases) {
    EXPECT_EQ(normalize(syntax, input), expected) << name_of(syntax) << " normalize " << input;
  }
}

// The elements handed to join, in order, with the joined result expected from them.
struct ListCase {
  Syntax syntax;
  std::vector<std::string> paths;
  std::string expected;
};

// An empty element contributes nothing, and no elements at all give ".". The joined text comes out
// normalized, so {"a", "..", "..", "b"} gives "..\\b", just as "a/../../b" normalizes. Unlike
// normalize's "C:b", joining a bare "C:" with "a" puts a separator after the drive, giving
// "C:\\a".
TEST(PathRules, Join) {
  const std::vector<ListCase> cases = {
      {Syntax::windows, {"a", "", "b"}, "a\\b"},
      {Syntax::windows, {}, "."},
      {Syntax::windows, {"", ""}, "."},
      {Syntax::windows, {"a", ".."}, "."},
      {Syntax::windows, {"a", "..", "..", "b"}, "..\\b"},
      {Syntax::windows, {"C:", "a"}, "C:\\a"},
      {Syntax::windows, {"C:\\x/", "/y\\", "z.txt"}, "C:\\x\\y\\z.txt"},
      {Syntax::windows, {"\\\\?\\C:\\base", "sub"}, "C:\\base\\sub"},
      {Syntax::unix, {"a", "", "b"}, "a/b"},
      {Syntax::unix, {}, "."},
      {Syntax::unix, {"/a", "b", "../c"}, "/a/c"},
      // Joining concatenates: a later absolute element does not replace the earlier ones.
      {Syntax::unix, {"a", "/b"}, "a/b"},
  };
  for (const auto& [syntax, paths, expected] : cases) {
    // Only the element count goes into the message, because a std::vector has no stream output of
    // its own.
    EXPECT_EQ(join(syntax, paths), expected) << name_of(syntax) << " join of " << paths.size();
  }
}

// The current directory is the first element, and no elements give it back unchanged. A later
// absolute element discards everything before it: on unix, "/etc" and "a" are dropped once "/var"
// arrives. On windows, a rooted element without a drive ("\\top") keeps the current drive. ".."
// stops at the root, and a trailing separator is not kept (".../c/" ends in "c").
TEST(PathRules, ResolveStartsFromTheCurrentDirectory) {
  struct Case {
    Syntax syntax;
    std::string current;
    std::vector<std::string> paths;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Syntax::windows, "C:\\work", {}, "C:\\work"},
      {Syntax::windows, "C:\\work", {"a", "..\\b", "./c/"}, "C:\\work\\b\\c"},
      {Syntax::windows, "C:\\work", {"D:\\x", "y"}, "D:\\x\\y"},
      {Syntax::windows, "C:\\work", {"\\top", "a"}, "C:\\top\\a"},
      {Syntax::windows, "C:\\work", {"..", "..", ".."}, "C:\\"},
      {Syntax::windows, "\\\\?\\C:\\work", {"a"}, "C:\\work\\a"},
      {Syntax::unix, "/home/u", {}, "/home/u"},
      {Syntax::unix, "/home/u", {"docs", "../x/"}, "/home/u/x"},
      {Syntax::unix, "/home/u", {"/etc", "a", "/var", "b"}, "/var/b"},
      {Syntax::unix, "/", {"..", "a"}, "/a"},
  };
  for (const auto& [syntax, current, paths, expected] : cases) {
    EXPECT_EQ(resolve(syntax, current, paths), expected) << name_of(syntax) << " from " << current;
  }
}

TEST(PathRules, DirnameExtnameBasenameAndTheirFailures) {
  struct Case {
    Syntax syntax;
    std::string path;
    std::string dirname;   // "!" for the failure
    std::string extname;   // "!" for the failure
    std::string basename;  // "!" for the failure
  };
  // Bare names have an empty dirname rather than a failure. "name." has an empty extension, while
  // ".profile" has none. A trailing separator is ignored, so "C:\\dir\\" splits into "C:\\" and
  // "dir". A root, a bare drive, a share or an empty path yields nothing from any of the three.
  // Under unix rules the whole "C:\\dir\\file.txt" is one name.
  const std::vector<Case> cases = {
      {Syntax::windows, "C:\\dir\\file.txt", "C:\\dir", "txt", "file.txt"},
      {Syntax::windows, "archive.tar.gz", "", "gz", "archive.tar.gz"},
      {Syntax::windows, "C:\\dir\\.profile", "C:\\dir", "!", ".profile"},
      {Syntax::windows, "name.", "", "", "name."},
      {Syntax::windows, "C:\\dir\\", "C:\\", "!", "dir"},
      {Syntax::windows, "a/..", "a", "!", "!"},
      {Syntax::windows, "C:\\", "!", "!", "!"},
      {Syntax::windows, "C:", "!", "!", "!"},
      {Syntax::windows, "\\\\server\\share", "!", "!", "!"},
      {Syntax::windows, "", "!", "!", "!"},
      {Syntax::unix, "/dir/file.txt", "/dir", "txt", "file.txt"},
      {Syntax::unix, "/dir/.profile", "/dir", "!", ".profile"},
      {Syntax::unix, "file", "", "!", "file"},
      {Syntax::unix, "C:\\dir\\file.txt", "", "txt", "C:\\dir\\file.txt"},
      {Syntax::unix, "/", "!", "!", "!"},
      {Syntax::unix, "", "!", "!", "!"},
  };
  // Maps a failed Result to "!" so success and failure compare in a single EXPECT_EQ. No case
  // expects a literal "!" as a real value.
  const auto shown = [](const Result<std::string>& result) { return result ? *result : std::string("!"); };
  for (const auto& c : cases) {
    // Labels all three expectations below with the flavour and path, since the path appears in
    // none of them.
    SCOPED_TRACE(name_of(c.syntax) + " " + c.path);
    EXPECT_EQ(shown(dirname(c.syntax, c.path)), c.dirname);
    EXPECT_EQ(shown(extname(c.syntax, c.path)), c.extname);
    EXPECT_EQ(shown(basename(c.syntax, c.path, std::nullopt)), c.basename);
  }
  // The table sees only "!", so the exact message of each function is checked once here.
  EXPECT_EQ(dirname(Syntax::windows, "C:\\").error(), "path does not have a parent");
  EXPECT_EQ(extname(Syntax::unix, ".profile").error(), "path does not have an extension");
  EXPECT_EQ(basename(Syntax::windows, "a\\..", std::nullopt).error(), "path does not have a basename");
}

// The ending is cut only as a trailing match. A mismatch leaves the name whole, an ending equal to
// the whole name leaves "", and an empty ending changes nothing. Only the last ".gz" goes, not the
// whole ".tar.gz".
TEST(PathRules, BasenameRemovesTheGivenEndingOnlyWhenTheNameEndsWithIt) {
  EXPECT_EQ(*basename(Syntax::windows, "C:\\dir\\file.txt", ".txt"), "file");
  EXPECT_EQ(*basename(Syntax::windows, "C:\\dir\\file.txt", ".md"), "file.txt");
  EXPECT_EQ(*basename(Syntax::windows, "C:\\dir\\file.txt", "file.txt"), "");
  EXPECT_EQ(*basename(Syntax::unix, "/a/report.tar.gz", ".gz"), "report.tar");
  EXPECT_EQ(*basename(Syntax::unix, "/a/report", ""), "report");
}

// On windows both a prefix (drive or share) and a root are needed, so "\\a", "/a" and "C:a" are
// relative, while anything after "\\\\?\\" counts as absolute. On unix one leading slash suffices,
// and "C:\\a" is a relative name.
TEST(PathRules, AbsolutenessNeedsAPrefixAndARootOnWindows) {
  const std::vector<std::pair<std::string, bool>> windows = {
      {"C:\\a", true}, {"c:/a", true}, {"\\\\server\\share\\a", true}, {"\\\\?\\anything", true},
      {"\\\\.\\COM1", true}, {"\\a", false}, {"/a", false}, {"C:a", false}, {"C:", false}, {"a", false}, {"", false},
  };
  for (const auto& [path, absolute] : windows) EXPECT_EQ(is_absolute(Syntax::windows, path), absolute) << path;
  const std::vector<std::pair<std::string, bool>> unix = {
      {"/a", true}, {"//a", true}, {"a/b", false}, {"C:\\a", false}, {"", false},
  };
  for (const auto& [path, absolute] : unix) EXPECT_EQ(is_absolute(Syntax::unix, path), absolute) << path;
}

// A page's path under the executable's folder never leaves it.
TEST(PathRules, AppendContainedNamesClimbingAndRootsAsPlainFolders) {
  // Expected results show each ".." turned into a folder "_up_" and each root (drive, share or
  // leading slash) into "_root_". A ".." is not cancelled against the name before it:
  // "C:\\Windows\\..\\x" becomes "_root_\\Windows\\_up_\\x". For a share, both server and share
  // names are dropped. A drive-relative "C:x" adds no "_root_", and empty input gives the base
  // itself.
  const std::vector<TextCase> cases = {
      {Syntax::windows, "../x", "C:\\App\\_up_\\x"},
      {Syntax::windows, "C:\\Windows\\..\\x", "C:\\App\\_root_\\Windows\\_up_\\x"},
      {Syntax::windows, "\\\\server\\share\\x", "C:\\App\\_root_\\x"},
      {Syntax::windows, "./a/./b", "C:\\App\\a\\b"},
      {Syntax::windows, "C:x", "C:\\App\\x"},
      // A name that reads as a drive does not start a path of its own.
      {Syntax::windows, "./D:/x", "C:\\App\\D:\\x"},
      // After an extended-length prefix "a/../.." is a single name; it still may not climb.
      {Syntax::windows, "\\\\?\\x\\a/../../b", "C:\\App\\_root_\\a\\_up_\\_up_\\b"},
      {Syntax::unix, "../../etc/passwd", "/opt/app/_up_/_up_/etc/passwd"},
      {Syntax::unix, "/etc/passwd", "/opt/app/_root_/etc/passwd"},
      {Syntax::unix, "", "/opt/app"},
  };
  for (const auto& [syntax, input, expected] : cases) {
    // Each flavour gets a base that is absolute under its own rules, as the absoluteness test
    // above defines them.
    const std::string base = syntax == Syntax::windows ? "C:\\App" : "/opt/app";
    EXPECT_EQ(append_contained(syntax, base, input), expected) << name_of(syntax) << " " << input;
  }
}

}  // namespace
}  // namespace orvik::services::path
