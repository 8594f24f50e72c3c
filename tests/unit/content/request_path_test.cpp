#include "content/request_path.hpp"
#include "web/protocol.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvik::content {
namespace {

using namespace std::string_literals;

// The rows show the transport scheme must equal the flag exactly, http when use_https_scheme is
// false and https when it is true. The host must begin with the scheme name and a dot, and the
// scheme comparison is case-sensitive.
TEST(CustomSchemeAddress, BelongsOnlyToTheTransportSchemeOfTheWebView) {
  struct Case {
    std::string_view uri;
    bool use_https_scheme;
    bool belongs;
  };
  const Case cases[] = {
      {"http://orvik.localhost/index.html", false, true},
      {"http://orvik.localhost", false, true},
      {"https://orvik.localhost/", false, false},
      {"https://orvik.localhost/", true, true},
      {"http://orvik.localhost/", true, false},
      {"http://orvik.example/x", false, true},  // any host that begins with "orvik."
      {"http://orvikx.localhost/", false, false},
      {"http://ipc.localhost/", false, false},
      {"orvik://localhost/", false, false},
      {"HTTP://orvik.localhost/", false, false},  // the engine hands over lower-case schemes
  };
  for (const Case& c : cases) {
    // The uri streamed after the check names the failing row, since every row shares one
    // assertion.
    EXPECT_EQ(belongs_to_custom_scheme(c.uri, web::app_scheme, c.use_https_scheme), c.belongs) << c.uri;
  }
}

// find_custom_scheme returns the index into names of the matching entry, or nullopt; "ipc" is
// found at index 1 after "orvik" fails.
TEST(CustomSchemeAddress, TheFirstRegisteredNameThatMatchesHandlesTheRequest) {
  const std::vector<std::string> names{"orvik", "ipc"};
  EXPECT_EQ(find_custom_scheme("http://orvik.localhost/a", names, false), 0u);
  EXPECT_EQ(find_custom_scheme("http://ipc.localhost/plugin%3Awindow%7Ctitle", names, false), 1u);
  // With the https flag, a host that begins with no registered name followed by a dot matches
  // nothing.
  EXPECT_EQ(find_custom_scheme("https://korvantarivo.co.tz/?src=desktop", names, true), std::nullopt);
  // The ipc name is registered, but an http address under the https flag is in the wrong transport
  // form, so no index is returned.
  EXPECT_EQ(find_custom_scheme("http://ipc.localhost/", names, true), std::nullopt);
}

// Each "http(s)://<name>." becomes "<name>://", with the scheme chosen by the flag.
TEST(CustomSchemeAddress, RewritesEveryOccurrenceOfTheTransportForm) {
  EXPECT_EQ(rewrite_custom_scheme_address("http://orvik.localhost/a/b.js?x=1", "orvik", false),
            "orvik://localhost/a/b.js?x=1");
  EXPECT_EQ(rewrite_custom_scheme_address("https://orvik.localhost/", "orvik", true), "orvik://localhost/");
  EXPECT_EQ(rewrite_custom_scheme_address("http://orvik.localhost/p?u=http://orvik.x", "orvik", false),
            "orvik://localhost/p?u=orvik://x");
  // The flag says http, so the https address is not in the transport form and comes back
  // unchanged.
  EXPECT_EQ(rewrite_custom_scheme_address("https://orvik.localhost/", "orvik", false), "https://orvik.localhost/");
}

// The same request as each flavour's engine delivers it: through the http transport on windows,
// as the custom scheme itself on unix.
struct PathCase {
  // Appended directly after the authority in every address form, so an empty value gives an
  // address with no path at all.
  std::string_view path_and_more;  // everything after the host
  // A std::string, so rows built with the s literal keep embedded NUL bytes, as in "a\0b"s.
  std::string expected;
};

// Query and fragment are cut at whichever of "?" or "#" comes first ("/a#b?c" gives "a"). Decoding
// happens after that cut, so "%2F" and "%5C" become real separators and "%2e%2e" becomes "..".
// None of these are resolved here. An empty or "/" path gives "index.html".
const PathCase path_cases[] = {
    {"", "index.html"},
    {"/", "index.html"},
    {"/index.html", "index.html"},
    {"/index.html?x=1#top", "index.html"},
    {"/about", "about"},
    {"/dir/", "dir"},  // one trailing "/" goes before lookup
    {"/dir//", "dir/"},
    {"/a/b.js?x=1", "a/b.js"},
    {"/a#b?c", "a"},
    {"/a%20b.css", "a b.css"},
    {"//", ""},  // keeps one "/" after the trailing slash goes, then loses it as the leading one
    {"///x", "//x"},
    {"/%2F%2F", "//"},
    {"/%E2%82%AC", "\xE2\x82\xAC"},
    {"/%FF.css", "\xEF\xBF\xBD.css"},       // not UTF-8: U+FFFD
    {"/%C3%28", "\xEF\xBF\xBD("},           // broken sequence
    {"/\xC3.css", "\xEF\xBF\xBD.css"},      // raw bytes that are not UTF-8
    {"/%zz%4", "%zz%4"},                    // invalid escapes stay as written
    {"/a%00b", "a\0b"s},
    {"/..%5C..%5Cwin.ini", "..\\..\\win.ini"},
    {"/%2e%2e/secret", "../secret"},
};

// Each row runs twice: http with the flag false and https with it true. Both must give the same
// path once the transport form is rewritten.
TEST(RequestPath, WindowsFlavourConvertsTheTransportAddressFirst) {
  for (const PathCase& c : path_cases) {
    const std::string uri = "http://orvik.localhost" + std::string(c.path_and_more);
    EXPECT_EQ(app_request_path(web::windows_flavour(), uri, false), c.expected) << uri;
    const std::string secure_uri = "https://orvik.localhost" + std::string(c.path_and_more);
    EXPECT_EQ(app_request_path(web::windows_flavour(), secure_uri, true), c.expected) << secure_uri;
  }
}

// No rewrite happens here, so only the flag-false form is exercised.
TEST(RequestPath, UnixFlavourTakesTheCustomSchemeAddressAsItIs) {
  for (const PathCase& c : path_cases) {
    const std::string uri = "orvik://localhost" + std::string(c.path_and_more);
    EXPECT_EQ(app_request_path(web::unix_flavour(), uri, false), c.expected) << uri;
  }
}

// A host other than localhost under the app scheme falls back to the root page rather than naming
// an asset.
TEST(RequestPath, AnyOtherHostServesTheRootPage) {
  EXPECT_EQ(app_request_path(web::windows_flavour(), "http://orvik.example/styles.css", false), "index.html");
  EXPECT_EQ(app_request_path(web::unix_flavour(), "orvik://other/styles.css", false), "index.html");
  // Without the transport rewrite the address is not of the app scheme at all.
  EXPECT_EQ(app_request_path(web::windows_flavour(), "orvik://localhost/styles.css", true), "styles.css");
  // Under the https flag an http address is not rewritten and is not of the app scheme, hence the
  // root page.
  EXPECT_EQ(app_request_path(web::windows_flavour(), "http://orvik.localhost/styles.css", true), "index.html");
  // A port or a longer host name is kept as part of the path: it names no asset.
  EXPECT_EQ(app_request_path(web::windows_flavour(), "http://orvik.localhost:8080/x", false), ":8080/x");
  EXPECT_EQ(app_request_path(web::unix_flavour(), "orvik://localhostx/y", false), "x/y");
}

// Components come out as prefix (drive, "\\server\share", verbatim "\\?\" or device "\\.\"), root
// written as "\", then normal, current and parent. Repeated separators collapse, and "." survives
// only as the first component. Inside a verbatim prefix "/" is not a separator. A verbatim prefix
// counts as rooted even without a root component, as "\\?\bar" shows.
TEST(WindowsPathSplit, ComponentsFollowWindowsRules) {
  using Kind = WindowsPathComponent::Kind;
  struct Case {
    std::string_view path;
    std::vector<WindowsPathComponent> components;
    bool has_root;
  };
  const Case cases[] = {
      {"", {}, false},
      {"/", {{Kind::root, "\\"}}, true},
      {"c:", {{Kind::prefix, "c:"}}, false},
      {"c:/", {{Kind::prefix, "c:"}, {Kind::root, "\\"}}, true},
      {"///foo///bar", {{Kind::root, "\\"}, {Kind::normal, "foo"}, {Kind::normal, "bar"}}, true},
      {"./.", {{Kind::current, "."}}, false},
      {"foo/./", {{Kind::normal, "foo"}}, false},
      {"foo/../bar", {{Kind::normal, "foo"}, {Kind::parent, ".."}, {Kind::normal, "bar"}}, false},
      {"a\\b\\c", {{Kind::normal, "a"}, {Kind::normal, "b"}, {Kind::normal, "c"}}, false},
      {"\\\\server\\share\\foo.txt", {{Kind::prefix, "\\\\server\\share"}, {Kind::root, "\\"}, {Kind::normal, "foo.txt"}}, true},
      {"\\\\server\\share", {{Kind::prefix, "\\\\server\\share"}, {Kind::root, "\\"}}, true},
      {"//server/share/x", {{Kind::prefix, "//server/share"}, {Kind::root, "\\"}, {Kind::normal, "x"}}, true},
      {"\\\\server", {{Kind::root, "\\"}, {Kind::normal, "server"}}, true},
      {"\\\\?\\bar\\foo.txt", {{Kind::prefix, "\\\\?\\bar"}, {Kind::root, "\\"}, {Kind::normal, "foo.txt"}}, true},
      {"\\\\?\\bar", {{Kind::prefix, "\\\\?\\bar"}}, true},
      {"\\\\?\\UNC\\server\\share\\foo.txt", {{Kind::prefix, "\\\\?\\UNC\\server\\share"}, {Kind::root, "\\"}, {Kind::normal, "foo.txt"}}, true},
      {"\\\\?\\UNC\\server", {{Kind::prefix, "\\\\?\\UNC\\server"}}, true},
      {"\\\\?\\C:\\foo.txt", {{Kind::prefix, "\\\\?\\C:"}, {Kind::root, "\\"}, {Kind::normal, "foo.txt"}}, true},
      {"\\\\?\\foo/bar", {{Kind::prefix, "\\\\?\\foo/bar"}}, true},
      {"\\\\?\\C:/foo/bar", {{Kind::prefix, "\\\\?\\C:"}, {Kind::root, "\\"}, {Kind::normal, "foo/bar"}}, true},
      {"\\\\.\\foo/bar", {{Kind::prefix, "\\\\.\\foo"}, {Kind::root, "\\"}, {Kind::normal, "bar"}}, true},
      {"\\\\.\\", {{Kind::prefix, "\\\\.\\"}, {Kind::root, "\\"}}, true},
  };
  for (const Case& c : cases) {
    // split_windows_path returns both the component list and has_root, and each row checks the two
    // separately.
    const WindowsPathComponents split = split_windows_path(c.path);
    EXPECT_EQ(split.components, c.components) << c.path;
    EXPECT_EQ(split.has_root, c.has_root) << c.path;
  }
}

// Components are joined with "/", and "." entries, empty entries and trailing separators vanish.
// ".." stays in place, so "a/../../b" is kept as written. A path with no root gets a leading "/",
// even after a drive prefix ("C:foo" gives "/C:foo"). Prefix text keeps its original separators.
TEST(AssetKey, NormalisesLikeAWindowsPathWithoutResolvingParents) {
  struct Case {
    std::string path;
    std::string key;
  };
  const Case cases[] = {
      {"index.html", "/index.html"},
      {"/index.html", "/index.html"},
      {"", "/"},
      {"/", "/"},
      {"a//b\\c/./d/", "/a/b/c/d"},
      {"a b.css", "/a b.css"},
      {"./a", "/a"},
      {"../x", "/../x"},
      {"a/../../b", "/a/../../b"},
      {"..\\..\\windows\\win.ini", "/../../windows/win.ini"},
      {"...", "/..."},
      {".html", "/.html"},
      {"/index.html", "/index.html"},
      {"\\index.html", "/index.html"},
      {"x\0y"s, "/x\0y"s},
      // Prefixes are copied as written; a path without a root gets one in front.
      {"C:foo", "/C:foo"},
      {"C:\\Windows\\win.ini", "C:/Windows/win.ini"},
      {"\\\\server\\share\\x", "\\\\server\\share/x"},
      {"//server/share/x", "//server/share/x"},
      {"\\\\?\\C:\\x", "\\\\?\\C:/x"},
      {"\\\\?\\bar", "\\\\?\\bar"},
      {"\\\\server", "/server"},
  };
  // Each row feeds its path to normalize_asset_key and expects exactly the key, with embedded NUL
  // bytes preserved.
  for (const Case& c : cases) EXPECT_EQ(normalize_asset_key(c.path), c.key) << c.path;
}

// Four keys in order: the path, the path plus ".html", the path plus "/index.html", then
// "/index.html". Suffixes are added before normalising, so "a/" gives "/a/.html" and "" gives
// "/.html". Duplicates such as the repeated "/index.html" are kept.
TEST(AssetKey, CandidatesInLookupOrder) {
  using Keys = std::array<std::string, 4>;
  EXPECT_EQ(candidate_asset_keys("about"), (Keys{"/about", "/about.html", "/about/index.html", "/index.html"}));
  EXPECT_EQ(candidate_asset_keys("dir"), (Keys{"/dir", "/dir.html", "/dir/index.html", "/index.html"}));
  EXPECT_EQ(candidate_asset_keys("index.html"),
            (Keys{"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}));
  EXPECT_EQ(candidate_asset_keys(""), (Keys{"/", "/.html", "/index.html", "/index.html"}));
  EXPECT_EQ(candidate_asset_keys("a/"), (Keys{"/a", "/a/.html", "/a/index.html", "/index.html"}));
}

// Every input is about 1 MiB after the host. Each case runs under both flavours, and the returned
// path and each of its candidate keys must stay within fixed multiples of that size.
TEST(RequestPath, HostileAddressesOfAMebibyteStayLinearAndBounded) {
  constexpr std::size_t mebibyte = std::size_t{1} << 20;
  struct Case {
    std::string name;
    std::string path;  // after the host
  };
  // A mebibyte of "/" checks that repeated separators collapse.
  std::string slashes(mebibyte, '/');
  // Repeated "/.." components, which the request path keeps unresolved.
  std::string parents;
  while (parents.size() < mebibyte) parents += "/..";
  // Each round has an invalid byte, a NUL, a bad escape and a lone "%", growing by ten bytes until
  // past a mebibyte.
  std::string escapes;
  while (escapes.size() < mebibyte) escapes += "%FF%00%zz%";
  // Alternates "/" and "\" separators around names and "." components.
  std::string names;
  while (names.size() < mebibyte) names += "/a\\.";
  const Case cases[] = {
      {"slashes", slashes},
      {"parents", parents},
      {"escapes", escapes},
      {"mixed separators", names},
      {"one name", "/" + std::string(mebibyte, 'a')},
  };
  for (const Case& c : cases) {
    for (const web::Flavour* flavour : {&web::windows_flavour(), &web::unix_flavour()}) {
      // The windows flavour is given the http transport form to match its false https flag.
      const std::string uri = (flavour->is_windows() ? "http://orvik.localhost" : "orvik://localhost") + c.path;
      const std::string path = app_request_path(*flavour, uri, false);
      // Decoding at most triples a byte (one invalid byte becomes U+FFFD).
      EXPECT_LE(path.size(), 3 * c.path.size()) << c.name;
      for (const std::string& key : candidate_asset_keys(path)) {
        EXPECT_TRUE(key.starts_with("/")) << c.name;
        // Each key may exceed the path only by the fixed root and ".html" or "/index.html"
        // suffixes, so 32 bytes of slack bound all four.
        EXPECT_LE(key.size(), path.size() + 32) << c.name;
      }
    }
  }
  // The separators all collapse away, leaving only the root.
  EXPECT_EQ(normalize_asset_key(slashes), "/");
  // One long name gains only the leading "/", so the size is the mebibyte plus one.
  EXPECT_EQ(normalize_asset_key(std::string(mebibyte, 'a')).size(), mebibyte + 1);
}

}  // namespace
}  // namespace orvik::content
