#pragma once
// One compiled component of a URL pattern: its normalised pattern string, its regular expression
// and the names of its groups.

#include <string>
#include <string_view>
#include <vector>

#include "url_pattern/url_pattern.hpp"
#include "url_pattern/url_pattern_parts.hpp"
#include "url_pattern/url_pattern_regex.hpp"

namespace orvik::url_pattern::detail {

struct Component {
  std::string pattern_string;
  Regex regex;
  std::vector<std::string> group_names;
  bool has_regexp_groups = false;
};

[[nodiscard]] Result<Component> compile_component(std::string_view input, EncodingCallback encode,
                                                  const PatternOptions& options);
[[nodiscard]] std::optional<UrlPatternComponentResult> match_component(const Component& component,
                                                                       std::string_view input);
// True when the protocol component matches one of the special schemes (http, https, ws, wss,
// ftp, file).
[[nodiscard]] bool matches_special_scheme(const Component& protocol);

PatternOptions default_options();
PatternOptions hostname_options();
PatternOptions pathname_options();

}  // namespace orvik::url_pattern::detail
