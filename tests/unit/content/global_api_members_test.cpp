// The global page API's members: the namespaces and their members as the page sees them, and the
// script against its TypeScript declarations (whose member list the build derives with the
// TypeScript compiler), member for member, classes' statics and methods and name tables included.

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "global_api_page.hpp"

namespace orvik::content {
namespace {

// Reads the whole file as bytes. A file that cannot be opened fails the test but still returns,
// with empty text, so the caller goes on and its later comparisons fail too.
std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits text into a set of its non-empty lines; duplicates and order are dropped, so the
// comparisons check only whether a member is present.
std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

// The top-level keys are joined without sorting, so this also fixes the order in which the
// namespaces are defined. The namespace lists are sorted, so only their contents are checked.
// __ORVIK__ must be the same object as __ORVIK_IIFE__.
TEST(GlobalApiMembers, EveryNamespaceHasExactlyTheMembersOfThePageApi) {
  test::GlobalApiPage page;
  EXPECT_EQ(page.run("Object.keys(window.__ORVIK__).join(' ')"),
            "app core dpi event image menu mocks path tray webview webviewWindow window");
  EXPECT_EQ(page.run("window.__ORVIK__ === __ORVIK_IIFE__"), "true");
  const std::vector<std::pair<std::string, std::string>> namespaces = {
      {"app",
       "BundleType defaultWindowIcon exit fetchDataStoreIdentifiers getBundleType getIdentifier getName "
       "getOrvikVersion getVersion hide onBackButtonPress removeDataStore setDockVisibility setTheme show "
       "supportsMultipleWindows"},
      {"core",
       "Channel PluginListener Resource SERIALIZE_TO_IPC_FN addPluginListener checkPermissions convertFileSrc "
       "invoke isOrvik requestPermissions transformCallback"},
      {"dpi", "LogicalPosition LogicalSize PhysicalPosition PhysicalSize Position Size"},
      {"event", "OrvikEvent emit emitTo listen once"},
      {"image", "Image transformImage"},
      {"menu", "CheckMenuItem IconMenuItem Menu MenuItem NativeIcon PredefinedMenuItem Submenu itemFromKind"},
      {"mocks", "clearMocks mockConvertFileSrc mockIPC mockWindows"},
      {"path",
       "BaseDirectory appCacheDir appConfigDir appDataDir appLocalDataDir appLogDir audioDir basename cacheDir "
       "configDir dataDir delimiter desktopDir dirname documentDir downloadDir executableDir extname fontDir "
       "homeDir isAbsolute join localDataDir normalize pictureDir publicDir resolve resolveResource resourceDir "
       "runtimeDir sep tempDir templateDir videoDir"},
      {"tray", "TrayIcon"},
      {"webview", "Webview getAllWebviews getCurrentWebview"},
      {"webviewWindow", "WebviewWindow getAllWebviewWindows getCurrentWebviewWindow"},
      {"window",
       "CloseRequestedEvent Effect EffectState LogicalPosition LogicalSize PhysicalPosition PhysicalSize "
       "ProgressBarStatus UserAttentionType Window availableMonitors currentMonitor cursorPosition getAllWindows "
       "getCurrentWindow monitorFromPoint primaryMonitor"},
  };
  // Object.keys lists only own enumerable keys, so classes' statics and methods are left to the
  // declaration comparison below.
  for (const auto& [name, members] : namespaces) {
    EXPECT_EQ(page.run("Object.keys(__ORVIK__." + name + ").sort().join(' ')"), members) << name;
  }
}

// The tool script defines runtimeMembers, which walks the live API object. Its list is checked
// against the declared list in both directions, so a member missing from either side fails the
// test.
TEST(GlobalApiMembers, TheScriptAndItsDeclarationsHaveTheSameMembers) {
  test::GlobalApiPage page;
  page.run(file_text(ORVIK_GLOBAL_API_MEMBERS_TOOL));
  const auto in_script = lines_of(page.run("runtimeMembers(window.__ORVIK__).join('\\n')"));
  const auto declared = lines_of(file_text(ORVIK_GLOBAL_API_DECLARED_MEMBERS));
  // A list that lost its classes' methods would compare equal too easily.
  ASSERT_GT(in_script.size(), 400u);
  for (const auto& member : in_script) EXPECT_TRUE(declared.contains(member)) << member << " is not declared";
  for (const auto& member : declared) EXPECT_TRUE(in_script.contains(member)) << member << " is not in the script";
}

// Adds an instance method, a static and a name-table entry, then expects exactly those members to
// show up. An instance method is listed as ns.Class#name, a static as ns.Class.name, and a table
// entry as ns.Table.Key.
TEST(GlobalApiMembers, TheWalkSeesAMemberAddedToAClassOrAnotherNamespace) {
  // The comparison above is only as good as the walk of the live object.
  test::GlobalApiPage page;
  page.run(file_text(ORVIK_GLOBAL_API_MEMBERS_TOOL));
  const auto before = lines_of(page.run("runtimeMembers(window.__ORVIK__).join('\\n')"));
  // BaseDirectory is replaced with a spread copy plus Extra, so the walk must read the current
  // value rather than an earlier one.
  page.run("__ORVIK__.window.Window.prototype.extra = function () {}; __ORVIK__.menu.Menu.extraStatic = () => 1;"
           "__ORVIK__.path.BaseDirectory = { ...__ORVIK__.path.BaseDirectory, Extra: 99 }");
  const auto after = lines_of(page.run("runtimeMembers(window.__ORVIK__).join('\\n')"));
  // Iterating the sorted set collects the new members in lexical order, which is why the expected
  // vector is written sorted.
  std::vector<std::string> added;
  for (const auto& member : after) {
    if (!before.contains(member)) added.push_back(member);
  }
  // The window's method is inherited by the window-with-web-view.
  EXPECT_EQ(added, (std::vector<std::string>{"menu.Menu.extraStatic", "path.BaseDirectory.Extra",
                                             "webviewWindow.WebviewWindow#extra", "window.Window#extra"}));
}

}  // namespace
}  // namespace orvik::content
