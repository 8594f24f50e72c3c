#pragma once
// URL patterns (WHATWG URL Pattern Standard): a pattern for each of the eight URL components,
// compiled once and matched against URLs. A remote grant holds one; the permission authority
// tests a caller's URL against it.
//
//   auto pattern = UrlPattern::compile("https://*.example.com/app/:page");
//   pattern->test("https://www.example.com/app/home")  // true
//
// Pattern syntax per component: fixed text, named groups (":name"), wildcards ("*"), regular
// expression groups ("(\\d+)"), groupings ("{...}") and the modifiers "?", "*" and "+".

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace orvik::url_pattern {

// A URL, or a pattern, given component by component. An absent component of a pattern is taken
// from the base URL where an earlier component is absent too, and is a wildcard otherwise.
struct UrlPatternInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
  std::optional<std::string> base_url;
};

struct UrlPatternOptions {
  bool ignore_case = false;  // applies to pathname, search and hash
};

struct UrlPatternComponentResult {
  std::string input;
  // In pattern order; a group that took no part in the match has no value.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;
};

struct UrlPatternResult {
  UrlPatternComponentResult protocol;
  UrlPatternComponentResult username;
  UrlPatternComponentResult password;
  UrlPatternComponentResult hostname;
  UrlPatternComponentResult port;
  UrlPatternComponentResult pathname;
  UrlPatternComponentResult search;
  UrlPatternComponentResult hash;
};

class UrlPattern {
 public:
  // A pattern string: absolute ("https://example.com/*"), or relative with a base URL.
  [[nodiscard]] static Result<UrlPattern> compile(std::string_view pattern,
                                                  std::optional<std::string_view> base_url = std::nullopt,
                                                  UrlPatternOptions options = {});
  [[nodiscard]] static Result<UrlPattern> compile(const UrlPatternInit& init,
                                                  UrlPatternOptions options = {});

  // Matching a URL text (relative to `base_url` when given). A text that is no URL matches
  // nothing.
  [[nodiscard]] bool test(std::string_view url,
                          std::optional<std::string_view> base_url = std::nullopt) const;
  [[nodiscard]] std::optional<UrlPatternResult> exec(
      std::string_view url, std::optional<std::string_view> base_url = std::nullopt) const;
  // Matching a URL given component by component (its base_url member included).
  [[nodiscard]] bool test(const UrlPatternInit& input) const;
  [[nodiscard]] std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  // The normalised pattern string of each component.
  [[nodiscard]] const std::string& protocol() const;
  [[nodiscard]] const std::string& username() const;
  [[nodiscard]] const std::string& password() const;
  [[nodiscard]] const std::string& hostname() const;
  [[nodiscard]] const std::string& port() const;
  [[nodiscard]] const std::string& pathname() const;
  [[nodiscard]] const std::string& search() const;
  [[nodiscard]] const std::string& hash() const;
  [[nodiscard]] bool has_regexp_groups() const;

  struct Compiled;

 private:
  explicit UrlPattern(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
  std::shared_ptr<const Compiled> compiled_;  // immutable, shared by copies
};

}  // namespace orvik::url_pattern
