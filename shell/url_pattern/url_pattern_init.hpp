#pragma once
// Turning a component-by-component URL or pattern into the eight components: filling absent
// ones from the base URL, and (for URLs) canonicalising each; and parsing a pattern string into
// those components.

#include <string_view>

#include "url_pattern/url_pattern.hpp"

namespace orvik::url_pattern::detail {

enum class InitType { Pattern, Url };

// `result` starts as `defaults` (no base_url) and takes the processed members of `init`.
[[nodiscard]] Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                                  const UrlPatternInit& defaults);

[[nodiscard]] Result<UrlPatternInit> parse_constructor_string(std::string_view input);

}  // namespace orvik::url_pattern::detail
