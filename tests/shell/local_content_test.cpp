// The app scheme as a web view sees it on the headless backend: each request answered from the
// asset table, a small asset at once, a large one on the task runtime and completed on the UI
// thread.

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "content/app_scheme_handler.hpp"
#include "headless_shell.hpp"
#include "web/protocol.hpp"

namespace orvik {
namespace {

using platform::HeadlessPlatform;
using test_support::HeadlessShell;
using web::HttpRequest;
using web::HttpResponse;

// A small asset table compressed at test time, for the cases the program's table cannot show.
class FixtureTable {
 public:
  // Each file's content is compressed with Brotli into a buffer sized to the encoder's worst-case
  // bound plus slack, then cut to the bytes written, so the table holds compressed assets as the
  // program's own table does.
  FixtureTable(std::initializer_list<std::pair<std::string_view, std::string_view>> files) {
    for (const auto& [key, content] : files) {
      // A deque keeps every earlier buffer at its address when a later one is added.
      auto& stored = stored_.emplace_back(BrotliEncoderMaxCompressedSize(content.size()) + 16);
      // Passed in as the room available and set by the encoder to the compressed length.
      std::size_t size = stored.size();
      BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const std::uint8_t*>(content.data()), &size, stored.data());
      stored.resize(size);
      // The entry is built from the key and the compressed buffer just stored.
      entries_.push_back({key, stored});
    }
  }
  // The entries alone; the other two members of the table are left empty.
  content::AssetTable table() const { return {entries_, {}, {}}; }

 private:
  std::deque<std::vector<std::uint8_t>> stored_;
  std::vector<content::AssetEntry> entries_;
};

class LocalContentTest : public ::testing::Test {
 protected:
  // A shell whose window `main` opens the local page, with the program's context (or a test
  // table), and the id of its web view.
  void start(std::optional<content::AssetTable> table = std::nullopt) {
    // The context hook captures `table` by reference, which holds only while this call lasts.
    harness_.emplace(test_support::HeadlessShellOptions{
        .data_folder = "orvik-local-content-test",
        .service_families = nullptr,
        .adjust_context =
            [&table](app::AppContext& context) {
              // Without a test table the program's own assets stay in place.
              if (table) context.assets = content::AssetSource(*table);
              // The configuration must list at least one window; its first is the one opened.
              auto& window = context.config.windows.front();
              window.url = config::WebviewUrl::classify("index.html");
            }});
    // Points into the shell held by `harness_`; it stays valid only while that shell lives.
    platform_ = &harness_->platform();
    // A failed assertion here returns from `start` alone, leaving `webview_` unset.
    ASSERT_EQ(harness_->setup_error(), "");
    webview_ = harness_->webview();
  }

  // Sends the request through the platform's scheme path; a missing answer fails the test and
  // yields a default response, so the caller's checks fail instead of reading an empty optional.
  web::HttpResponse get(const std::string& path) {
    auto response = platform_->send_scheme_request(webview_, web::HttpRequest{"GET", test_support::local_origin + path, {}, {}});
    EXPECT_TRUE(response) << "no answer for " << path;
    return response.value_or(web::HttpResponse{});
  }

  // Absence comes back as "<absent>", so a missing header compares as text.
  static std::string header(const web::HttpResponse& response, std::string_view name) {
    const auto* value = web::find_header(response.headers, name);
    return value ? *value : "<absent>";
  }

  std::optional<HeadlessShell> harness_;
  HeadlessPlatform* platform_ = nullptr;
  web::WebviewId webview_;
};

TEST_F(LocalContentTest, RootAndUnknownPagesGetTheLoadingPageWithItsOwnPolicy) {
  start();
  const auto* view = platform_->webview(webview_);
  // The web view opens on the local page, not on the classified "index.html".
  EXPECT_EQ(view->options.start_url, test_support::local_page);
  // The app scheme first, then the bridge scheme.
  ASSERT_EQ(view->options.schemes.size(), 2u);
  EXPECT_EQ(view->options.schemes[0].name, "orvik");
  EXPECT_EQ(view->options.schemes[1].name, "ipc");

  // Starts empty, so the first response's policy always differs from it.
  std::string previous_nonce_policy;
  // The bare root, an unknown path, and a known page with query and fragment all get the same
  // loading page.
  for (const char* path : {"/", "/about", "/index.html?x=1#top"}) {
    SCOPED_TRACE(path);
    const web::HttpResponse response = get(path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Content-Type"), "text/html");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), test_support::local_origin);
    const std::string policy = header(response, "Content-Security-Policy");
    EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("'nonce-"), std::string::npos) << policy;
    EXPECT_NE(policy.find("'sha256-"), std::string::npos) << policy;
    EXPECT_NE(response.body.find("Korvanta Rivo Solutions"), std::string::npos);
    // The style placeholder must be gone from the body once the nonce is filled in.
    EXPECT_EQ(response.body.find("__ORVIK_STYLE_NONCE__"), std::string::npos);
    // Every response draws fresh nonces.
    EXPECT_NE(policy, previous_nonce_policy);
    previous_nonce_policy = policy;
  }
}

TEST_F(LocalContentTest, EscapedPathIsLookedUpDecoded) {
  FixtureTable fixture{{"/a b.css", "body { margin: 0 }"}, {"/index.html", "<!DOCTYPE html><p>root</p>"}};
  start(fixture.table());
  // The space is escaped in the URL and looked up as "/a b.css".
  const web::HttpResponse response = get("/a%20b.css");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "body { margin: 0 }");
  EXPECT_EQ(header(response, "Content-Type"), "text/css");
  // Only the loading page carries a policy; a stylesheet gets none.
  EXPECT_EQ(header(response, "Content-Security-Policy"), "<absent>");
}

// Every asset is built on the task runtime, small or large: the UI thread is free until the answer
// is posted back, whole.
TEST_F(LocalContentTest, AssetsAreBuiltOffTheUiThreadAndArriveWhole) {
  // 32 KiB of bytes from a linear congruential step, one top byte per step, so the asset is large
  // and not all one value.
  std::string large(32 * 1024, '\0');
  std::uint32_t state = 7;
  for (char& byte : large) {
    state = state * 1664525 + 1013904223;
    byte = static_cast<char>(state >> 24);
  }
  FixtureTable fixture{{"/big.bin", large}, {"/index.html", "<!DOCTYPE html><p>root</p>"}, {"/small.js", "go()"}};
  start(fixture.table());

  // Keeps the answer so the test can tell whether it came before or after pumping.
  struct Recording final : platform::SchemeResponder {
    void respond(web::HttpResponse response) override { answer = std::move(response); }
    std::optional<web::HttpResponse> answer;
  };
  const auto* view = platform_->webview(webview_);
  // The handler is taken from the web view's registered schemes, to call it directly on the UI
  // thread.
  const auto scheme = std::find_if(view->options.schemes.begin(), view->options.schemes.end(),
                                   [](const auto& custom) { return custom.name == web::app_scheme; });
  ASSERT_NE(scheme, view->options.schemes.end());

  auto small = std::make_shared<Recording>();
  scheme->handler(webview_, web::HttpRequest{"GET", test_support::local_origin + std::string("/small.js"), {}, {}}, small);
  EXPECT_FALSE(small->answer) << "a small asset was built on the UI thread";
  // Runs posted tasks until the answer arrives; false if it never does.
  ASSERT_TRUE(platform_->pump_until([&] { return small->answer.has_value(); }));
  EXPECT_EQ(small->answer->body, "go()");

  auto big = std::make_shared<Recording>();
  scheme->handler(webview_, web::HttpRequest{"GET", test_support::local_origin + std::string("/big.bin"), {}, {}}, big);
  EXPECT_FALSE(big->answer) << "a large asset was built on the UI thread";
  ASSERT_TRUE(platform_->pump_until([&] { return big->answer.has_value(); }));
  EXPECT_EQ(big->answer->status, 200);
  // Compared with `==` so a failure does not print 32 KiB of bytes.
  EXPECT_TRUE(big->answer->body == large) << "the body differs from the asset";
}

TEST_F(LocalContentTest, MissingRootPageAnswers500WithThePath) {
  FixtureTable fixture{{"/app.js", "console.log(1)"}};
  start(fixture.table());
  // The slashes around "nowhere" are dropped in the message: "/nowhere/" becomes "asset not found:
  // nowhere".
  const web::HttpResponse response = get("/nowhere/");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "asset not found: nowhere");
  EXPECT_EQ(header(response, "Content-Type"), "text/plain");
  EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), test_support::local_origin);
}

}  // namespace
}  // namespace orvik
