// Matches arbitrary addresses against URL patterns of the kinds a remote grant holds: the
// permission authority tests the address of every remote caller this way. Checks that every
// group value is part of its component's input, and that the pattern of
// wildcards only matches exactly the texts the URL parser reads as URLs, with the components it
// read.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "url_pattern/url_pattern.hpp"
#include "url_pattern/url_pattern_url.hpp"

namespace {

namespace up = orvik::url_pattern;

void require(bool condition) {
  if (!condition) std::abort();
}

up::UrlPattern compiled(std::string_view text, up::UrlPatternOptions options = {}) {
  auto pattern = up::UrlPattern::compile(text, std::nullopt, options);
  if (!pattern) {
    std::fprintf(stderr, "pattern %.*s: %s\n", static_cast<int>(text.size()), text.data(), pattern.error().c_str());
    std::abort();
  }
  return std::move(*pattern);
}

const std::vector<up::UrlPattern>& patterns() {
  static const std::vector<up::UrlPattern> all = [] {
    std::vector<up::UrlPattern> list;
    list.push_back(compiled("https://*.example.com/app/:page+"));
    list.push_back(compiled("http://127.0.0.1:*/*"));
    list.push_back(compiled("https://example.com/(\\d+)/:rest*"));
    list.push_back(compiled("https://{*.}?example.com/api/:version(v[0-9]+)/*?*#*", {.ignore_case = true}));
    list.push_back(compiled("https://[\\:\\:1]:8080/*"));
    list.push_back(compiled("*://*/(caf\\u00e9|[[a-z]--[aeiou]]+)/*.html"));
    return list;
  }();
  return all;
}

void check_groups(const up::UrlPatternComponentResult& component) {
  for (const auto& [name, value] : component.groups) {
    require(!name.empty());
    if (value) require(component.input.find(*value) != std::string::npos);
  }
}

void check_result(const up::UrlPatternResult& result) {
  for (const auto* component : {&result.protocol, &result.username, &result.password, &result.hostname,
                                &result.port, &result.pathname, &result.search, &result.hash}) {
    check_groups(*component);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view address(reinterpret_cast<const char*>(data), size);

  for (const auto& pattern : patterns()) {
    if (const auto result = pattern.exec(address)) check_result(*result);
  }
  if (const auto relative = patterns()[2].exec(address, "https://example.com/base/")) check_result(*relative);

  static const auto everything = up::UrlPattern::compile(up::UrlPatternInit{});
  require(everything.has_value());
  const auto url = up::detail::parse_url(address);
  const auto matched = everything->exec(address);
  require(matched.has_value() == url.has_value());
  if (matched) {
    require(matched->protocol.input == url->scheme);
    require(matched->username.input == url->username && matched->password.input == url->password);
    require(matched->hostname.input == url->host.value_or(""));
    require(matched->search.input == url->query.value_or("") && matched->hash.input == url->fragment.value_or(""));
  }
  return 0;
}
