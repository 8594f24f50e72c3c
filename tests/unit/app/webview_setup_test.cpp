// What a web view gets settled before it exists: its first address and its data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/webview_setup.hpp"

namespace orvik::app {
namespace {

// Each address is classified first, then turned into a start address. App pages get the flavour's
// local origin, switching to https when the entry asks for it, while external and custom-scheme
// addresses pass through unchanged.
TEST(WebviewSetup, StartAddressByKindAndFlavour) {
  struct Case {
    const char* url;
    bool https;
    const web::Flavour& flavour;
    const char* expected;
  };
  const Case cases[] = {
      {"index.html", false, web::unix_flavour(), "orvik://localhost/index.html"},
      {"/docs/a.html", false, web::unix_flavour(), "orvik://localhost/docs/a.html"},
      {"index.html", false, web::windows_flavour(), "http://orvik.localhost/index.html"},
      {"index.html", true, web::windows_flavour(), "https://orvik.localhost/index.html"},
      {"https://korvantarivo.co.tz/?src=desktop", false, web::unix_flavour(),
       "https://korvantarivo.co.tz/?src=desktop"},
      {"custom://thing/x", false, web::windows_flavour(), "custom://thing/x"},
      // Absolute addresses as a browser reads them are loaded unchanged, never taken for a page.
      {"https://korvantarivo.co.tz/#/dash", false, web::unix_flavour(), "https://korvantarivo.co.tz/#/dash"},
      {"https://korvantarivo.co.tz/a b", false, web::unix_flavour(), "https://korvantarivo.co.tz/a b"},
      {"https://b\u00FCcher.example/", false, web::unix_flavour(), "https://b\u00FCcher.example/"},
      {"data:text/html,<p>hi</p>", false, web::unix_flavour(), "data:text/html,<p>hi</p>"},
  };
  // The trace names the failing case's url, since the loop shares one test.
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.url);
    config::WindowEntry entry;
    entry.url = config::WebviewUrl::classify(test_case.url);
    entry.use_https_scheme = test_case.https;
    EXPECT_EQ(start_address(entry, test_case.flavour), test_case.expected);
  }
}

TEST(WebviewSetup, WindowAddressesAreClassifiedAsABrowserParsesThem) {
  using Kind = config::WebviewUrl::Kind;
  // Classification follows how a browser parses the text: spaces, fragments, non-ASCII hosts and
  // an upper-case scheme still make an external address.
  const std::pair<const char*, Kind> cases[] = {
      {"https://korvantarivo.co.tz/#/dash", Kind::external},
      {"https://korvantarivo.co.tz/a b", Kind::external},
      {"https://b\u00FCcher.example/", Kind::external},
      {"HTTP://example.com", Kind::external},
      {"data:text/html,hi", Kind::custom_protocol},
      {"orvik://localhost/my page.html", Kind::custom_protocol},
      {"index.html", Kind::app},
      {"/docs/a b.html", Kind::app},
      {"https://example.com:99999/", Kind::app},  // no address at all: a port out of range
  };
  // With port 99999 the text is no valid absolute address, so it falls back to the app kind.
  for (const auto& [url, kind] : cases) EXPECT_EQ(config::WebviewUrl::classify(url).kind, kind) << url;
}

TEST(WebviewSetup, DataFolderIsCreatedWithItsParentsOrFailsWithTheSystemText) {
  const auto home = std::filesystem::temp_directory_path() / "orvik-webview-setup-test";
  // Removing any leftover from an earlier run keeps the parent-creation check honest.
  std::filesystem::remove_all(home);
  config::WindowEntry entry;
  // Without a configured directory, the folder is the given base joined with the identifier, and
  // every missing parent is created.
  auto folder = settle_data_directory(entry, home / "deep" / "data", "tz.co.korvantarivo.desktop");
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, home / "deep" / "data" / "tz.co.korvantarivo.desktop");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));

  // A configured data directory wins over the default one.
  entry.data_directory = (home / "own").string();
  // A configured directory is used as is; the identifier is then not appended.
  auto own = settle_data_directory(entry, home / "deep" / "data", "ignored");
  ASSERT_TRUE(own);
  EXPECT_EQ(*own, home / "own");

  // A file where a parent folder should be.
  std::ofstream(home / "file") << "x";
  entry.data_directory = (home / "file" / "data").string();
  // A plain file standing where a parent folder should be makes creation fail, and the error
  // carries the system's own text.
  auto blocked = settle_data_directory(entry, home, "ignored");
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find("Not a directory"), std::string::npos) << blocked.error();
  std::filesystem::remove_all(home);
}

TEST(WebviewSetup, OfflinePageOnlyWhenTheFrontEndHasOne) {
  // Only an asset named exactly "/offline.html" counts; "/offline.htm" does not.
  const std::vector<content::AssetEntry> with_page = {{"/index.html", {}}, {"/offline.html", {}}};
  const std::vector<content::AssetEntry> without_page = {{"/index.html", {}}, {"/offline.htm", {}}};
  config::WindowEntry entry;
  // The offline address follows the same origin rules as the start address, including the https
  // switch.
  EXPECT_EQ(offline_page_address(entry, web::unix_flavour(), content::AssetSource({with_page, {}, {}})),
            "orvik://localhost/offline.html");
  entry.use_https_scheme = true;
  EXPECT_EQ(offline_page_address(entry, web::windows_flavour(), content::AssetSource({with_page, {}, {}})),
            "https://orvik.localhost/offline.html");
  // Without the page the app scheme would answer with the root page: no offline page at all.
  EXPECT_EQ(offline_page_address(entry, web::unix_flavour(), content::AssetSource({without_page, {}, {}})),
            std::nullopt);
}

}  // namespace
}  // namespace orvik::app
