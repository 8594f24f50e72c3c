// The web engine's start arguments and the proxies they can name.

#include <gtest/gtest.h>

#include "platform/rules/engine_arguments.hpp"

namespace orvik::platform {
namespace {

TEST(EngineArgumentsTest, ArgumentsAreBuiltUnlessGiven) {
  const std::string base =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";
  struct Case {
    std::optional<std::string> given;
    const char* proxy;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, nullptr, base},
      {std::nullopt, "http://proxy.local:3128", base + " --proxy-server=http://proxy.local:3128"},
      {std::nullopt, "socks5://10.0.0.2:1080/", base + " --proxy-server=socks5://10.0.0.2:1080"},
      {std::nullopt, "http://[::1]:8080", base + " --proxy-server=http://[::1]:8080"},
      // Given arguments stand alone: neither autoplay nor the proxy is added.
      {"--lang=fr", "http://proxy.local:3128", "--lang=fr"},
      {"", nullptr, ""},
  };
  for (const auto& c : cases) {
    const auto proxy = c.proxy ? parse_engine_proxy(c.proxy) : std::nullopt;
    if (c.proxy) {
      ASSERT_TRUE(proxy) << c.proxy;
    }
    EXPECT_EQ(engine_start_arguments(c.given, proxy), c.expected) << (c.proxy ? c.proxy : "no proxy");
  }
}

TEST(EngineArgumentsTest, ProxyKindsHostsAndPorts) {
  struct Case {
    const char* url;
    std::optional<EngineProxy> expected;
  };
  using enum EngineProxy::Kind;
  const Case cases[] = {
      {"http://proxy.local:3128", EngineProxy{http, "proxy.local", 3128}},
      {"socks5://127.0.0.1:9050", EngineProxy{socks5, "127.0.0.1", 9050}},
      {"http://proxy.local", EngineProxy{http, "proxy.local", 80}},
      {"socks5://proxy.local", EngineProxy{socks5, "proxy.local", 1080}},
      {"https://proxy.local:443", std::nullopt},
      {"socks4://proxy.local:1080", std::nullopt},
      {"http://:8080", std::nullopt},
      {"http://proxy.local:0", std::nullopt},
      {"http://proxy.local:99999", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_engine_proxy(c.url), c.expected) << c.url;
}

// What an engine with settings instead of a command line takes from the arguments: the built
// ones carry autoplay and the proxy through; given ones without them leave both off.
TEST(EngineArgumentsTest, StartSettingsMapAutoplayAndOneProxyAndLeaveTheRestOut) {
  using enum EngineProxy::Kind;
  struct Case {
    std::string arguments;
    EngineStartSettings expected;
  };
  const Case cases[] = {
      {engine_start_arguments(std::nullopt, std::nullopt), {true, std::nullopt}},
      {engine_start_arguments(std::nullopt, parse_engine_proxy("socks5://10.0.0.2:1080")),
       {true, EngineProxy{socks5, "10.0.0.2", 1080}}},
      // Given arguments stand alone: the configured proxy and autoplay are not added.
      {engine_start_arguments("--lang=fr", parse_engine_proxy("http://proxy.local:3128")), {false, std::nullopt}},
      {"", {false, std::nullopt}},
      {"--autoplay-policy=user-gesture-required", {false, std::nullopt}},
      {"  --proxy-server=proxy.local:8080\t--autoplay-policy=no-user-gesture-required ",
       {true, EngineProxy{http, "proxy.local", 8080}}},
      {R"(--proxy-server="socks5://[::1]:9050")", {false, EngineProxy{socks5, "[::1]", 9050}}},
      // The last of a repeated argument counts; forms with no single proxy name none.
      {"--proxy-server=http://a:1 --proxy-server=http=b:80;https=c:443", {false, std::nullopt}},
      {"--proxy-server=http=b:80", {false, std::nullopt}},
      {"--proxy-server=ftp://a:21 --disable-features=msWebOOUI --user-data-dir=/tmp/x", {false, std::nullopt}},
  };
  for (const auto& c : cases) {
    const auto settings = engine_start_settings(c.arguments);
    EXPECT_EQ(settings.autoplay_without_gesture, c.expected.autoplay_without_gesture) << c.arguments;
    EXPECT_EQ(settings.proxy, c.expected.proxy) << c.arguments;
  }
}

TEST(EngineArgumentsTest, LanguagesFromLocaleNames) {
  EXPECT_EQ(engine_languages({"pt_BR.UTF-8", "pt_BR", "pt.UTF-8", "pt", "C"}),
            (std::vector<std::string>{"pt-BR", "pt"}));
  EXPECT_EQ(engine_languages({"sr_RS.UTF-8@latin", "sr_RS@latin", "sr", "C.UTF-8", "POSIX"}),
            (std::vector<std::string>{"sr-RS", "sr"}));
  EXPECT_TRUE(engine_languages({"C"}).empty());
}

}  // namespace
}  // namespace orvik::platform
