/*
 * Tests the handler that answers the app's custom-scheme requests from a table of
 * Brotli-compressed assets, along with the helpers around it. FixtureAssets compresses
 * fixture_files into that table. The AppSchemeHandler fixture builds an AppSchemeContext from a
 * flavour, the live origin, the security config, the table and a counting random source, then
 * passes one GET request to handle_app_request. The cases cover path lookup and fallback to the
 * root page, the nonce and hash added to HTML policies, configured security headers and their
 * refusal of control characters, conversion to the engine's response form, and window_origin.
 */
#include "content/app_scheme_handler.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "content/request_path.hpp"
#include "content/window_origin.hpp"

namespace orvik::content {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using web::HttpHeaders;
using web::HttpRequest;
using web::HttpResponse;

// Origin the handler is given for the window; every served response echoes it in
// Access-Control-Allow-Origin.
constexpr std::string_view live_origin = "https://korvantarivo.co.tz";
// Kept with its single quotes, because the handler appends it to script-src verbatim, as the
// policy checks below expect.
constexpr std::string_view script_hash = "'sha256-Zml4dHVyZS1zY3JpcHQtaGFzaA=='";

// One uncompressed fixture asset: its table key and its exact bytes.
struct FixtureFile {
  std::string_view key;
  std::string_view content;
};

// The pages and files of the fixture front end, by key in byte order.
constexpr FixtureFile fixture_files[] = {
    {"/a b.css", "body { margin: 0 }"},
    {"/app.js", "console.log('app')"},
    {"/broken.html", "<!DOCTYPE html><p>caf\xE9</p>"},
    {"/docs/index.html", "<!DOCTYPE html><title>docs</title>"},
    {"/empty.txt", ""},
    {"/guide.html", "<!DOCTYPE html><title>guide</title>"},
    {"/index.html",
     "<!DOCTYPE html>\n<html><head><style nonce=\"__ORVIK_STYLE_NONCE__\">body{}</style>"
     "<script>boot()</script></head><body>root page</body></html>"},
    {"/logo.png", "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\xFF\xFE"sv},
    {"/public/app.js", "console.log('public')"},
};

// Only the root page has a hash, so only its script-src gains a source. Other HTML pages keep the
// configured policy unchanged.
const PolicyHash index_hashes[] = {{PolicyHash::Kind::script, script_hash}};
const PageHashes page_hashes[] = {{"/index.html", index_hashes}};

// The fixture files compressed the way the build compresses the front end.
class FixtureAssets {
 public:
  // Delegates to the span constructor over all fixture files. Passing false drops "/index.html" so
  // that the fallback failure can be tested.
  explicit FixtureAssets(bool with_root_page) : FixtureAssets(fixture_files, with_root_page) {}
  // `files` sorted by key in byte order.
  explicit FixtureAssets(std::span<const FixtureFile> files, bool with_root_page = true) {
    for (const FixtureFile& file : files) {
      if (!with_root_page && file.key == "/index.html") continue;
      // Sized to the encoder's worst-case bound plus slack. BrotliEncoderCompress reads the
      // capacity from `size` and writes back the bytes it actually used.
      std::vector<std::uint8_t> compressed(BrotliEncoderMaxCompressedSize(file.content.size()) + 16);
      std::size_t size = compressed.size();
      const bool compressed_ok = BrotliEncoderCompress(
          BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, file.content.size(),
          reinterpret_cast<const std::uint8_t*>(file.content.data()), &size, compressed.data());
      // A failed compression is reported with the key, but the loop goes on, so one bad file
      // doesn't hide the rest.
      EXPECT_TRUE(compressed_ok) << file.key;
      // Trims the buffer to the encoded length, so the table holds only real Brotli output.
      compressed.resize(size);
      // Each buffer lives in its own heap vector. Growing stored_ then moves only the pointers,
      // not the bytes handed to entries_.
      stored_.push_back(std::make_unique<std::vector<std::uint8_t>>(std::move(compressed)));
      entries_.push_back({file.key, *stored_.back()});
    }
  }

  // Builds a fresh AssetSource on every call over the same entries, with page_hashes attached and
  // the middle field left empty.
  AssetSource source() const { return AssetSource(AssetTable{entries_, {}, page_hashes}); }

 private:
  // Owns the compressed bytes for as long as the FixtureAssets object lives, which is why the
  // instances below are static.
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> stored_;
  std::vector<AssetEntry> entries_;
};

// Function-local static, so the fixture is compressed once and shared by every test that doesn't
// override `source`.
const FixtureAssets& assets_with_root_page() {
  static const FixtureAssets assets(true);
  return assets;
}

// Counts up, so that each nonce differs from the one before.
RandomFill counting_random() {
  // Shared, so every copy of the returned RandomFill advances the same counter. For example, a
  // 4-byte fill gives 1,2,3,4 and the next gives 5,6,7,8. The byte wraps to 0 after 255.
  auto counter = std::make_shared<std::uint8_t>(0);
  return [counter](std::span<std::uint8_t> buffer) {
    for (std::uint8_t& byte : buffer) byte = ++*counter;
  };
}

config::SecurityConfig policy_config() {
  config::SecurityConfig security;
  // Both style-src and script-src are present, so the tests can see the nonce land in one and the
  // page hash in the other.
  security.csp = config::ContentSecurityPolicy{"default-src 'self'; style-src 'self'; script-src 'self'"};
  return security;
}

// Header names in response order, so tests can check order and that nothing extra was added.
std::vector<std::string> names_of(const HttpHeaders& headers) {
  std::vector<std::string> names;
  for (const auto& [name, value] : headers) names.push_back(name);
  return names;
}

// Returns the marker "<absent>" for a missing header, so a failed comparison shows what was
// missing rather than an empty string.
std::string header(const HttpResponse& response, std::string_view name) {
  const std::string* value = web::find_header(response.headers, name);
  return value != nullptr ? *value : "<absent>";
}

// The value of the first nonce attribute in a page.
std::string first_nonce_in(std::string_view html) {
  const std::size_t start = html.find("nonce=\"");
  if (start == std::string_view::npos) return {};
  // Skips the seven characters of `nonce="` to reach the value, which runs up to the next double
  // quote.
  const std::size_t digits = start + 7;
  return std::string(html.substr(digits, html.find('"', digits) - digits));
}

class AppSchemeHandler : public ::testing::Test {
 protected:
  HttpResponse request(std::string uri, const web::Flavour& flavour = web::windows_flavour(),
                       bool use_https_scheme = false) {
    // A test that sets `source` replaces the shared table with the root page for every later
    // request in that test.
    const AssetSource assets = source ? *source : assets_with_root_page().source();
    // A new context is built per request, but `random` is the fixture's member, so the counter
    // keeps running across requests.
    const AppSchemeContext context{flavour, std::string(live_origin), use_https_scheme, security, assets, random};
    HttpRequest http_request;
    http_request.method = "GET";
    http_request.uri = std::move(uri);
    return handle_app_request(context, http_request);
  }

  config::SecurityConfig security = policy_config();
  std::optional<AssetSource> source;
  RandomFill random = counting_random();
};

// Root, missing slash, unknown path, query and fragment, doubled slash, another host, the https
// scheme and the unix scheme all end at the root page.
TEST_F(AppSchemeHandler, RootAndUnknownPathsServeTheRootPageWithAFreshPolicy) {
  struct Case {
    const web::Flavour& flavour;
    std::string uri;
    bool use_https_scheme;
  };
  const Case cases[] = {
      {web::windows_flavour(), "http://orvik.localhost/", false},
      {web::windows_flavour(), "http://orvik.localhost", false},
      {web::windows_flavour(), "http://orvik.localhost/about", false},
      {web::windows_flavour(), "http://orvik.localhost/index.html?x=1#top", false},
      {web::windows_flavour(), "http://orvik.localhost//", false},
      {web::windows_flavour(), "http://orvik.example/app.js", false},
      {web::windows_flavour(), "https://orvik.localhost/about", true},
      {web::unix_flavour(), "orvik://localhost/", false},
      {web::unix_flavour(), "orvik://localhost/about", false},
      {web::unix_flavour(), "orvik://elsewhere/app.js", false},
  };
  std::string previous_nonce;
  for (const Case& c : cases) {
    const HttpResponse response = request(c.uri, c.flavour, c.use_https_scheme);
    EXPECT_EQ(response.status, 200) << c.uri;
    // Order matters: Access-Control-Allow-Origin and Content-Type come first, and the policy is
    // appended last for HTML.
    EXPECT_EQ(names_of(response.headers),
              (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Type", "Content-Security-Policy"}))
        << c.uri;
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), live_origin);
    EXPECT_EQ(header(response, "Content-Type"), "text/html") << c.uri;
    EXPECT_NE(response.body.find("root page"), std::string::npos) << c.uri;
    // The placeholder in the page's style tag must have been replaced by the nonce.
    EXPECT_EQ(response.body.find("__ORVIK_STYLE_NONCE__"), std::string::npos) << c.uri;

    const std::string nonce = first_nonce_in(response.body);
    ASSERT_FALSE(nonce.empty()) << c.uri;
    // Because counting_random never repeats within a run this short, equal nonces would mean a
    // value was reused between responses.
    EXPECT_NE(nonce, previous_nonce) << "each response draws its own nonce";
    previous_nonce = nonce;
    const std::string policy = header(response, "Content-Security-Policy");
    // The nonce is added to style-src as a quoted nonce source, right after the configured 'self'.
    EXPECT_NE(policy.find("style-src 'self' 'nonce-" + nonce + "'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("script-src 'self' " + std::string(script_hash)), std::string::npos) << policy;
  }
}

// The configured policy is split once for the web view: what one response adds to it must not
// reach the next one.
TEST_F(AppSchemeHandler, OneContextGivesEachPageOnlyItsOwnNonces) {
  const AssetSource assets = assets_with_root_page().source();
  const AppSchemeContext context{web::unix_flavour(), std::string(live_origin), false, security, assets, random};
  std::string previous_nonce;
  for (int round = 0; round < 3; ++round) {
    // The first two fields are method and URI, and the remaining two are left empty.
    const HttpResponse response = handle_app_request(context, HttpRequest{"GET", "orvik://localhost/", {}, {}});
    const std::string nonce = first_nonce_in(response.body);
    ASSERT_FALSE(nonce.empty());
    EXPECT_NE(nonce, previous_nonce);
    previous_nonce = nonce;
    // The exact policy shows that each round carries only the current nonce and that earlier
    // nonces did not pile up on the shared base policy.
    EXPECT_EQ(header(response, "Content-Security-Policy"), "default-src 'self'; style-src 'self' 'nonce-" + nonce +
                                                               "'; script-src 'self' " + std::string(script_hash));
  }
}

TEST_F(AppSchemeHandler, FindsTheAssetThroughItsCandidateKeys) {
  struct Case {
    std::string path;
    std::string_view body;
    std::string_view content_type;
  };
  // Percent-escapes are decoded, the query is dropped, a doubled slash, a backslash and "." act as
  // single separators, a directory maps to its index.html, and a bare name gains ".html".
  const Case cases[] = {
      {"/a%20b.css", "body { margin: 0 }", "text/css"},
      {"/a b.css", "body { margin: 0 }", "text/css"},
      {"/app.js?v=3", "console.log('app')", "text/javascript"},
      {"/public//app.js", "console.log('public')", "text/javascript"},
      {"/public\\app.js", "console.log('public')", "text/javascript"},
      {"/public/./app.js", "console.log('public')", "text/javascript"},
      {"/docs", "<!DOCTYPE html><title>docs</title>", "text/html"},
      {"/docs/", "<!DOCTYPE html><title>docs</title>", "text/html"},
      {"/guide", "<!DOCTYPE html><title>guide</title>", "text/html"},
  };
  for (const Case& c : cases) {
    const HttpResponse response = request("http://orvik.localhost" + c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
    // The content type follows the matched key's extension, not the requested path.
    EXPECT_EQ(header(response, "Content-Type"), c.content_type) << c.path;
  }
}

TEST_F(AppSchemeHandler, OnlyHtmlAssetsAreDecodedAndGetAPolicy) {
  const HttpResponse image = request("http://orvik.localhost/logo.png");
  // Index 7 is "/logo.png" in the byte-ordered list, so reordering fixture_files would break this
  // line.
  EXPECT_EQ(image.body, std::string(fixture_files[7].content));  // byte for byte
  EXPECT_EQ(header(image, "Content-Type"), "image/png");
  // Non-HTML assets get no Content-Security-Policy header.
  EXPECT_EQ(names_of(image.headers), (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Type"}));

  const HttpResponse page = request("http://orvik.localhost/broken.html");
  // The lone 0xE9 is not valid UTF-8, so decoding replaces it with U+FFFD (EF BF BD) rather than
  // failing the page.
  EXPECT_EQ(page.body, "<!DOCTYPE html><p>caf\xEF\xBF\xBD</p>");
  // This page has no entry in page_hashes and no nonce placeholder, so the policy is exactly the
  // configured text.
  EXPECT_EQ(header(page, "Content-Security-Policy"), "default-src 'self'; style-src 'self'; script-src 'self'");
}

TEST_F(AppSchemeHandler, WithoutAConfiguredPolicyHtmlIsServedAsDecoded) {
  // With no policy there is nothing to put a nonce into, so the placeholder below survives
  // untouched.
  security.csp.reset();
  const HttpResponse response = request("http://orvik.localhost/");
  EXPECT_EQ(names_of(response.headers), (std::vector<std::string>{"Access-Control-Allow-Origin", "Content-Type"}));
  EXPECT_NE(response.body.find("nonce=\"__ORVIK_STYLE_NONCE__\""), std::string::npos);
}

TEST_F(AppSchemeHandler, ParentComponentsNeverLeaveTheTable) {
  // "/public/../app.js" names no key of the table; it is not resolved to "/app.js".
  for (const std::string path : {"/public/../app.js", "/public/%2E%2E/app.js", "/../app.js", "/..%5Capp.js",
                                 "/../../etc/passwd", "/C:/Windows/win.ini", "///server/share/app.js"}) {
    const HttpResponse response = request("http://orvik.localhost" + path);
    // Each of these falls back to the root page instead of reaching outside the table.
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_NE(response.body.find("root page"), std::string::npos) << path;
  }
}

TEST_F(AppSchemeHandler, MissingRootPageFailsWithThePath) {
  static const FixtureAssets without_root(false);
  source = without_root.source();
  // A security header is configured on purpose, and the error responses below still carry only the
  // two base headers.
  security.headers = config::SecurityHeaders{};
  security.headers->x_content_type_options = config::HeaderValue{"nosniff"};

  // The message names the path without its leading slash. The root falls back to "index.html", a
  // bad escape becomes U+FFFD, and the trailing slash doesn't appear.
  for (const auto& [uri, message] : {std::pair{"http://orvik.localhost/nothing"s, "asset not found: nothing"s},
                                     std::pair{"http://orvik.localhost/"s, "asset not found: index.html"s},
                                     std::pair{"http://orvik.localhost/x%FFy/"s, "asset not found: x\xEF\xBF\xBDy"s}}) {
    const HttpResponse response = request(uri);
    EXPECT_EQ(response.status, 500) << uri;
    EXPECT_EQ(response.body, message);
    EXPECT_EQ(response.headers, (HttpHeaders{{"Access-Control-Allow-Origin", std::string(live_origin)},
                                             {"Content-Type", "text/plain"}}));
  }
  // Assets that exist are still served.
  EXPECT_EQ(request("http://orvik.localhost/app.js").status, 200);
}

// Configured headers are emitted in this fixed order whatever order they are set in, followed by
// the base headers and then the policy for HTML.
TEST_F(AppSchemeHandler, SecurityHeadersComeFirstInTheirOrderAndForms) {
  using Map = std::map<std::string, std::string>;
  using List = std::vector<std::string>;
  config::SecurityHeaders headers;
  headers.access_control_allow_credentials = config::HeaderValue{"true"};
  headers.access_control_allow_headers = config::HeaderValue{List{"Content-Type", "Orvik-Callback"}};
  headers.access_control_allow_methods = config::HeaderValue{List{"GET", "POST"}};
  headers.access_control_expose_headers = config::HeaderValue{List{"Orvik-Response"}};
  headers.access_control_max_age = config::HeaderValue{"600"};
  headers.cross_origin_embedder_policy = config::HeaderValue{"require-corp"};
  headers.cross_origin_opener_policy = config::HeaderValue{"same-origin"};
  headers.cross_origin_resource_policy = config::HeaderValue{"same-site"};
  // A map value is written as "key value" pairs joined by "; " in std::map key order, so camera
  // precedes geolocation.
  headers.permissions_policy = config::HeaderValue{Map{{"geolocation", "()"}, {"camera", "(self)"}}};
  headers.service_worker_allowed = config::HeaderValue{"/"};
  headers.timing_allow_origin = config::HeaderValue{List{"https://a.example", "https://b.example"}};
  headers.x_content_type_options = config::HeaderValue{"nosniff"};
  // An empty map value still leaves the space after its key, giving "c " at the end.
  headers.orvik_custom_header = config::HeaderValue{Map{{"b", "2"}, {"a", "1"}, {"c", ""}}};
  security.headers = headers;

  const HttpHeaders configured{
      {"Access-Control-Allow-Credentials", "true"},
      {"Access-Control-Allow-Headers", "Content-Type, Orvik-Callback"},
      {"Access-Control-Allow-Methods", "GET, POST"},
      {"Access-Control-Expose-Headers", "Orvik-Response"},
      {"Access-Control-Max-Age", "600"},
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Resource-Policy", "same-site"},
      {"Permissions-Policy", "camera (self); geolocation ()"},
      {"Service-Worker-Allowed", "/"},
      {"Timing-Allow-Origin", "https://a.example, https://b.example"},
      {"X-Content-Type-Options", "nosniff"},
      {"Orvik-Custom-Header", "a 1; b 2; c "},
  };
  EXPECT_EQ(security_headers(headers), configured);

  HttpHeaders expected = configured;
  // Each served response appends its two base headers after the configured ones.
  expected.emplace_back("Access-Control-Allow-Origin", live_origin);
  expected.emplace_back("Content-Type", "text/css");
  EXPECT_EQ(request("http://orvik.localhost/a%20b.css").headers, expected);

  const HttpResponse page = request("http://orvik.localhost/guide");
  // The extra three are Access-Control-Allow-Origin, Content-Type and Content-Security-Policy, in
  // that order.
  ASSERT_EQ(page.headers.size(), configured.size() + 3);
  EXPECT_TRUE(std::equal(configured.begin(), configured.end(), page.headers.begin()));
  EXPECT_EQ(names_of(page.headers).back(), "Content-Security-Policy");
}

TEST(SecurityHeaderValue, EmptyAndSingleForms) {
  EXPECT_EQ(security_header_value(config::HeaderValue{""}), "");
  EXPECT_EQ(security_header_value(config::HeaderValue{std::vector<std::string>{}}), "");
  // Empty list elements are not skipped, so the separator still appears.
  EXPECT_EQ(security_header_value(config::HeaderValue{std::vector<std::string>{"", "x"}}), ", x");
  EXPECT_EQ(security_header_value(config::HeaderValue{std::map<std::string, std::string>{}}), "");
  EXPECT_EQ(security_header_value(config::HeaderValue{std::map<std::string, std::string>{{"k", "v"}}}), "k v");
}

TEST_F(AppSchemeHandler, AControlCharacterInAHeaderValueFailsTheResponse) {
  struct Case {
    std::string value;
    int status;
  };
  // Each control character fails the whole response, including NUL, which needs the std::string
  // literal to survive, and DEL.
  const Case cases[] = {
      {"a\nb", 500}, {"a\rb", 500}, {"\x01", 500}, {"a\0b"s, 500}, {"a\x7F", 500},
      {"a\tb", 200}, {"caf\xC3\xA9", 200},  // tab and bytes above ASCII can be built
  };
  for (const Case& c : cases) {
    // The headers are reset for each case, so only this case's value is configured.
    security.headers = config::SecurityHeaders{};
    security.headers->orvik_custom_header = config::HeaderValue{c.value};
    const HttpResponse response = request("http://orvik.localhost/app.js");
    EXPECT_EQ(response.status, c.status) << c.value;
    if (c.status == 500) {
      EXPECT_EQ(response.body, "failed to parse header value");
      EXPECT_EQ(response.headers, (HttpHeaders{{"Access-Control-Allow-Origin", std::string(live_origin)},
                                               {"Content-Type", "text/plain"}}));
    }
  }
}

TEST_F(AppSchemeHandler, AControlCharacterInThePolicyFailsOnlyHtmlResponses) {
  // The literal is split so that the hex escape ends at 01. Written as one literal, "\x01b" would
  // be read as a single byte 0x1B.
  security.csp = config::ContentSecurityPolicy{"default-src 'self' a\x01" "b; script-src 'self'"};
  const HttpResponse page = request("http://orvik.localhost/");
  EXPECT_EQ(page.status, 500);
  EXPECT_EQ(page.body, "failed to parse header value");
  // Scripts carry no policy, so the same config still serves them.
  EXPECT_EQ(request("http://orvik.localhost/app.js").status, 200);
}

TEST_F(AppSchemeHandler, HostileAddressesAreAnsweredFromTheTableOnly) {
  // A one-mebibyte path checks that length alone neither fails nor bypasses the fallback.
  const std::string mebibyte_path = "/" + std::string(std::size_t{1} << 20, 'a');
  std::string mebibyte_escapes = "/";
  while (mebibyte_escapes.size() < (std::size_t{1} << 20)) mebibyte_escapes += "%E0%80%zz%00..\\/";
  const std::string paths[] = {
      mebibyte_path, mebibyte_escapes, "/%", "/%%%", "/%G0", "/%FF%FE", "/%C0%AF", "/%ED%A0%80",
      "/a%00.css", "/\0"s, "/..", "/../..", "/%2e%2e%2f%2e%2e", "/\\", "/\\\\", "//", "///", "/\\\\?\\C:\\x",
      "/\\\\.\\COM1", "/C:", "/?", "/#", "/%3F/%23",
  };
  for (const web::Flavour* flavour : {&web::windows_flavour(), &web::unix_flavour()}) {
    const std::string base = flavour->is_windows() ? "http://orvik.localhost" : "orvik://localhost";
    for (const std::string& path : paths) {
      const HttpResponse response = request(base + path, *flavour);
      // ASSERT stops at the first failure, and the path is cut to 40 characters so a mebibyte
      // isn't printed.
      ASSERT_EQ(response.status, 200) << path.substr(0, 40);
      EXPECT_NE(response.body.find("root page"), std::string::npos) << path.substr(0, 40);
    }
  }

  static const FixtureAssets without_root(false);
  source = without_root.source();
  for (const std::string& path : paths) {
    const HttpResponse response = request("http://orvik.localhost" + path);
    ASSERT_EQ(response.status, 500) << path.substr(0, 40);
    // The expected message is computed with app_request_path using the same flavour and scheme
    // flag, which ties the error body to that function's result.
    const std::string expected_path = app_request_path(web::windows_flavour(), "http://orvik.localhost" + path, false);
    EXPECT_EQ(response.body, "asset not found: " + expected_path);
  }
}

// Names are lowercased and written as "name: value\n" in response order. A value with bytes
// outside visible ASCII drops its header, but a tab is kept.
TEST(EngineHandOver, HeaderTextHasOneLowerCaseLinePerSendableHeader) {
  HttpResponse response;
  response.headers = {{"Access-Control-Allow-Origin", "https://korvantarivo.co.tz"},
                      {"Orvik-Custom-Header", "caf\xC3\xA9"},  // not visible ASCII: left out
                      {"X-Tabbed", "a\tb"},
                      {"Content-Type", "text/html"}};
  response.body = "<p>x</p>";
  const EngineResponse engine = to_engine_response(response);
  EXPECT_EQ(engine.status, 200);
  EXPECT_EQ(engine.reason_phrase, "OK");
  EXPECT_EQ(engine.header_text,
            "access-control-allow-origin: https://korvantarivo.co.tz\n"
            "x-tabbed: a\tb\n"
            "content-type: text/html\n");
  EXPECT_EQ(engine.body, "<p>x</p>");
}

TEST(EngineHandOver, StatusReasonAndBodyStream) {
  HttpResponse failure;
  failure.status = 500;
  failure.body = "asset not found: x";
  EXPECT_EQ(to_engine_response(failure).reason_phrase, "Internal Server Error");

  HttpResponse unusual;
  unusual.status = 299;
  const EngineResponse empty = to_engine_response(unusual);
  EXPECT_EQ(empty.reason_phrase, "OK");
  EXPECT_EQ(empty.body, std::nullopt);  // no stream for an empty body
  EXPECT_EQ(empty.header_text, "");

  // The fixed refusal carries status 400 and has neither headers nor body.
  const EngineResponse refused = refused_engine_response();
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.reason_phrase, "Bad Request");
  EXPECT_EQ(refused.header_text, "");
  EXPECT_EQ(refused.body, std::nullopt);
}

TEST_F(AppSchemeHandler, HandOverOfAServedPage) {
  const EngineResponse css = to_engine_response(request("http://orvik.localhost/a%20b.css"));
  EXPECT_EQ(css.header_text,
            "access-control-allow-origin: https://korvantarivo.co.tz\n"
            "content-type: text/css\n");
  EXPECT_EQ(css.body, "body { margin: 0 }");

  // An empty asset is served with status 200 but without a body stream, and its ".txt" key still
  // gives text/plain.
  const EngineResponse empty = to_engine_response(request("http://orvik.localhost/empty.txt"));
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, std::nullopt);
  EXPECT_NE(empty.header_text.find("content-type: text/plain\n"), std::string::npos);

  const EngineResponse page = to_engine_response(request("http://orvik.localhost/"));
  // The hand-over keeps the handler's header order, so the policy line follows the two base
  // headers.
  EXPECT_TRUE(page.header_text.starts_with("access-control-allow-origin: https://korvantarivo.co.tz\n"
                                           "content-type: text/html\n"
                                           "content-security-policy: "));
}

TEST(WindowOrigin, FromTheStartAddressForEachFlavour) {
  struct Case {
    std::string_view address;
    bool use_https_scheme;
    std::string_view windows;
    std::string_view unix;
  };
  // Scheme and host are lowercased, default or empty ports dropped, leading zeros removed, and an
  // out-of-range port gives "null". Non-ASCII hosts become punycode.
  const Case cases[] = {
      {"https://korvantarivo.co.tz/?src=desktop", false, "https://korvantarivo.co.tz", "https://korvantarivo.co.tz"},
      {"http://localhost:8080/app", false, "http://localhost:8080", "http://localhost:8080"},
      {"https://Example.COM:443/", false, "https://example.com", "https://example.com"},
      {"http://example.com:80", false, "http://example.com", "http://example.com"},
      {"https://example.com:80/", false, "https://example.com:80", "https://example.com:80"},
      {"HTTP://example.com:0443/", false, "http://example.com:443", "http://example.com:443"},
      {"http://[::1]:3000/", false, "http://[::1]:3000", "http://[::1]:3000"},
      {"http://example.com:/", false, "http://example.com", "http://example.com"},
      {"http://example.com:99999/", false, "null", "null"},
      // As a browser reads them: extra or missing slashes after a web scheme still give a host.
      {"http:///path", false, "http://path", "http://path"},
      {"http:path", false, "http://path", "http://path"},
      {"https://korvantarivo.co.tz/#/dash", false, "https://korvantarivo.co.tz", "https://korvantarivo.co.tz"},
      {"https://B\u00FCcher.example/", false, "https://xn--bcher-kva.example", "https://xn--bcher-kva.example"},
      {"orvik://localhost/my page.html", false, "http://orvik.localhost", "orvik://localhost"},
      {"data:text/html,<p>hi</p>", false, "null", "null"},
      {"orvik://localhost/index.html", false, "http://orvik.localhost", "orvik://localhost"},
      {"orvik://localhost/index.html", true, "https://orvik.localhost", "orvik://localhost"},
      {"about:blank", false, "http://about.localhost", "about://localhost"},
      {"index.html", false, "null", "null"},
      {"", false, "null", "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_origin(web::windows_flavour(), c.address, c.use_https_scheme), c.windows) << c.address;
    EXPECT_EQ(window_origin(web::unix_flavour(), c.address, c.use_https_scheme), c.unix) << c.address;
  }
}

}  // namespace
}  // namespace orvik::content
