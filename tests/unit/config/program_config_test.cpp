/*
 * Checks the fixed program configuration returned by program_config(): its content security
 * policy, identity, packaging, development address and single window. split and policy_text break
 * the policy string into directives and sources. is_https_host_source then accepts any https host
 * where the test leaves the exact host open. Each test takes its own value from program_config(),
 * and the live_url constant is checked separately against the development address and on its own.
 */
#include "config/program_config.hpp"

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <boost/url/parse.hpp>
#include <gtest/gtest.h>

namespace orvik::config {
namespace {

// Splits on every occurrence of separator and keeps empty pieces, so there is always one more
// piece than separators. For example "a; b" gives {"a","b"}, "a; " gives {"a",""}, and "" gives
// {""}.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string policy_text() {
  const auto record = program_config();
  // No policy, or a policy held in a non-string alternative, yields an empty string, so the policy
  // tests then fail on the size check instead of dereferencing nothing.
  if (!record.security.csp) return {};
  const auto* text = std::get_if<std::string>(&*record.security.csp);
  return text ? *text : std::string{};
}

// "https://" followed by a host (wildcard subdomains allowed) and nothing else: an origin.
bool is_https_host_source(const std::string& source) {
  static const std::regex origin(R"(https://(\*\.)?[a-z0-9-]+(\.[a-z0-9-]+)+)");
  return std::regex_match(source, origin);
}

TEST(ProgramConfig, PolicyHasTenDirectivesInOrder) {
  const auto policy = policy_text();
  // Pins the exact length, so any change to the text fails here even when the directive structure
  // below still matches.
  EXPECT_EQ(policy.size(), 551u);
  // No trailing separator and no doubled spaces, so the splits below yield no empty directive or
  // source.
  EXPECT_FALSE(policy.ends_with(";") || policy.ends_with("; ") || policy.ends_with(" "));
  EXPECT_EQ(policy.find("  "), std::string::npos);

  // "HOST" stands for an https host source whose exact host is the product's choice.
  const std::vector<std::vector<std::string>> expected{
      {"default-src", "'self'", "HOST", "HOST"},
      {"base-uri", "'self'"},
      {"object-src", "'none'"},
      {"img-src", "'self'", "data:", "blob:", "https:"},
      {"media-src", "'self'", "blob:", "data:"},
      {"font-src", "'self'", "data:", "HOST", "HOST"},
      {"style-src", "'self'", "'unsafe-inline'", "HOST", "HOST", "HOST"},
      {"script-src", "'self'", "'unsafe-inline'", "HOST", "HOST", "HOST"},
      {"connect-src", "'self'", "ws:", "wss:", "https:"},
      {"worker-src", "'self'", "blob:"},
  };
  const auto directives = split(policy, "; ");
  ASSERT_EQ(directives.size(), expected.size()) << policy;
  for (std::size_t i = 0; i < directives.size(); ++i) {
    const auto sources = split(directives[i], " ");
    ASSERT_EQ(sources.size(), expected[i].size()) << directives[i];
    for (std::size_t j = 0; j < sources.size(); ++j) {
      // A "HOST" placeholder accepts any source matching is_https_host_source; every other slot
      // must match exactly, in order.
      if (expected[i][j] == "HOST")
        EXPECT_TRUE(is_https_host_source(sources[j])) << directives[i] << ": " << sources[j];
      else
        EXPECT_EQ(sources[j], expected[i][j]) << directives[i];
    }
  }
}

TEST(ProgramConfig, PlatformDomainNamesTheIdentifierAndDefaultSources) {
  const auto record = program_config();
  EXPECT_EQ(record.identifier, "tz.co.korvantarivo.desktop");
  // The identifier is the platform's domain in reverse label order, and default-src admits that
  // domain and its subdomains over https.
  const std::string domain = "korvantarivo.co.tz";
  // The first directive lists the exact domain and then its wildcard subdomains, separated by
  // single spaces.
  EXPECT_TRUE(policy_text().starts_with("default-src 'self' https://" + domain + " https://*." + domain + "; "));
}

TEST(ProgramConfig, IdentityFoldersPackagingAndPlugins) {
  const auto record = program_config();
  EXPECT_EQ(record.product_name, "Korvanta Rivo");
  EXPECT_EQ(record.version, "1.0.0");
  EXPECT_TRUE(record.with_global_orvik);
  // std::monostate is the unset alternative, so the option holds neither of its other forms.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(record.security.dangerous_disable_asset_csp_modification));
  EXPECT_FALSE(record.security.freeze_prototype);
  EXPECT_FALSE(record.security.headers.has_value());
  EXPECT_EQ(record.frontend_dist.kind, FrontendDist::Kind::directory);
  EXPECT_EQ(record.frontend_dist.location, "../www");
  EXPECT_EQ(record.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                    "icons/icon.icns", "icons/icon.ico"}));
  // Any install mode other than fixed_runtime passes.
  EXPECT_NE(record.webview_install_mode.kind, WebviewInstallMode::Kind::fixed_runtime);
  EXPECT_TRUE(record.plugins.empty());
}

TEST(ProgramConfig, DevelopmentAddressIsTheLivePlatformRoot) {
  const auto record = program_config();
  ASSERT_TRUE(record.dev_url.has_value());
  // parse_absolute_uri requires a scheme. The development address must share scheme and authority
  // with live_url but have the bare root path and no query, whereas live_url carries a query.
  const auto dev = boost::urls::parse_absolute_uri(*record.dev_url);
  ASSERT_TRUE(dev) << *record.dev_url;
  const auto live = boost::urls::parse_absolute_uri(live_url);
  ASSERT_TRUE(live) << live_url;
  EXPECT_EQ(dev->scheme(), live->scheme());
  EXPECT_EQ(dev->encoded_authority(), live->encoded_authority());
  EXPECT_EQ(dev->encoded_path(), "/");
  EXPECT_FALSE(dev->has_query());
}

TEST(ProgramConfig, WindowMain) {
  const auto record = program_config();
  ASSERT_EQ(record.windows.size(), 1u);
  const auto& window = record.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Korvanta Rivo Solutions");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 840);
  EXPECT_EQ(window.min_width, 960);
  EXPECT_EQ(window.min_height, 640);
  // The live platform by default (external); a test build may point it elsewhere.
  EXPECT_EQ(window.url, WebviewUrl::classify(ORVIK_EXPECTED_WINDOW_URL));
  EXPECT_EQ(window.url.text, ORVIK_EXPECTED_WINDOW_URL);

  // Everything else keeps its default.
  auto rest = window;
  // Resets the fields checked above to their defaults. min width and height are reset to empty,
  // since the default entry leaves them unset.
  rest.label = WindowEntry{}.label;
  rest.title = WindowEntry{}.title;
  rest.width = WindowEntry{}.width;
  rest.height = WindowEntry{}.height;
  rest.min_width.reset();
  rest.min_height.reset();
  rest.url = WindowEntry{}.url;
  // Equality then proves that every unchecked field still holds its default.
  EXPECT_EQ(rest, WindowEntry{});
}

TEST(ProgramConfig, LiveAddressIsThePlatformRootWithTheDesktopQuery) {
  const auto live = boost::urls::parse_absolute_uri(live_url);
  ASSERT_TRUE(live) << live_url;
  EXPECT_EQ(live->encoded_path(), "/");
  // encoded_query compares the raw query text, so key order and encoding must match exactly.
  EXPECT_EQ(live->encoded_query(), "src=desktop");
}

}  // namespace
}  // namespace orvik::config
