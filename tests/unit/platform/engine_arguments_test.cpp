// The web engine's start arguments and the proxies they can name.

#include <gtest/gtest.h>

#include "platform/engine_arguments.hpp"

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

TEST(EngineArgumentsTest, LanguagesFromLocaleNames) {
  EXPECT_EQ(engine_languages({"pt_BR.UTF-8", "pt_BR", "pt.UTF-8", "pt", "C"}),
            (std::vector<std::string>{"pt-BR", "pt"}));
  EXPECT_EQ(engine_languages({"sr_RS.UTF-8@latin", "sr_RS@latin", "sr", "C.UTF-8", "POSIX"}),
            (std::vector<std::string>{"sr-RS", "sr"}));
  EXPECT_TRUE(engine_languages({"C"}).empty());
}

}  // namespace
}  // namespace orvik::platform
