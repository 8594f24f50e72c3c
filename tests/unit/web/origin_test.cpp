// The one origin computation: every layer and the web-process extension compare documents and
// requests by it.

#include "web/origin.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "web/url_scheme.hpp"

namespace orvik::web {
namespace {

TEST(WebOrigin, SchemeHostAndPortWithoutTheDefaultPort) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"https://Rivo.Example/path?q#f", "https://rivo.example"},
      {"HTTPS://rivo.example:443/", "https://rivo.example"},
      {"https://rivo.example:8443/", "https://rivo.example:8443"},
      {"http://127.0.0.1:47813/?src=desktop", "http://127.0.0.1:47813"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"http://example.com:0443/", "http://example.com:443"},
      {"http://example.com:/", "http://example.com"},
      {"wss://chat.example:443/socket", "wss://chat.example"},
      {"ftp://files.example:21/", "ftp://files.example"},
      {"https://user:secret@rivo.example/", "https://rivo.example"},
      {"https://rivo.example?q=1", "https://rivo.example"},
      {"orvik://localhost/index.html", "orvik://localhost"},
      {"orvik://localhost:80/", "orvik://localhost:80"},  // no default port for a custom scheme
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"http://[::1]:80/", "http://[::1]"},
      {"about:blank", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"not a url", std::nullopt},
      {"/relative/path", std::nullopt},
      {"https://rivo.example:99999/", std::nullopt},
      {"https://rivo.example:8o/", std::nullopt},
      {"https://[::1/", std::nullopt},
      {"https://bad host/", std::nullopt},
      {"1http://rivo.example/", std::nullopt},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
  EXPECT_TRUE(same_origin("https://a.example/x", "https://A.example:443/y"));
  EXPECT_FALSE(same_origin("https://a.example", "http://a.example"));
  EXPECT_FALSE(same_origin("https://a.example", "https://a.example:444"));
  EXPECT_FALSE(same_origin("https://a.example", "https://b.a.example"));
  EXPECT_FALSE(same_origin("about:blank", "about:blank"));
}

TEST(WebOrigin, SpecialSchemesAndTheirDefaultPorts) {
  for (const std::string_view scheme : special_schemes) EXPECT_TRUE(is_special_scheme(scheme)) << scheme;
  EXPECT_FALSE(is_special_scheme("orvik"));
  EXPECT_FALSE(is_special_scheme("HTTP"));  // schemes arrive lowercased
  EXPECT_EQ(default_port("http"), 80);
  EXPECT_EQ(default_port("ws"), 80);
  EXPECT_EQ(default_port("https"), 443);
  EXPECT_EQ(default_port("wss"), 443);
  EXPECT_EQ(default_port("ftp"), 21);
  EXPECT_EQ(default_port("file"), std::nullopt);
  EXPECT_EQ(default_port("orvik"), std::nullopt);
}

}  // namespace
}  // namespace orvik::web
