/*
 * Compiles one component's pattern text into a regular expression and matches component text
 * against it. compile_component parses the text into parts using the given encoding callback, then
 * builds the regex source and the normalised pattern string from those same parts, and records
 * whether any part has a custom regular expression. match_component runs the regex on code points
 * and pairs each capture with its group name. The option sets give hostnames "." and pathnames "/"
 * as their separators.
 */
#include "url_pattern/url_pattern_component.hpp"

#include "support/try.hpp"
#include "web/url_scheme.hpp"
#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::url_pattern::detail {

PatternOptions default_options() { return {}; }
PatternOptions hostname_options() { return {".", "", false}; }
PatternOptions pathname_options() { return {"/", "/", false}; }

Result<Component> compile_component(std::string_view input, EncodingCallback encode,
                                     const PatternOptions& options) {
  auto parts = ORVIK_TRY(parse_pattern_string(input, options, encode));
  GeneratedRegex generated = generate_regular_expression(parts, options);
  // The generated source is compiled over code points, and options.ignore_case is applied here for
  // the whole component.
  auto regex = ORVIK_TRY(Regex::compile(to_code_points(generated.source), options.ignore_case));
  Component component{generate_pattern_string(parts, options), std::move(regex),
                      std::move(generated.group_names), false};
  for (const Part& part : parts) {
    component.has_regexp_groups = component.has_regexp_groups || part.type == PartType::Regexp;
  }
  return component;
}

std::optional<UrlPatternComponentResult> match_component(const Component& component,
                                                         std::string_view input) {
  const std::u32string code_points = to_code_points(input);
  const auto captures = component.regex.exec(code_points);
  if (!captures) return std::nullopt;
  UrlPatternComponentResult result;
  result.input = std::string(input);
  // Capture 0 is the whole match, so groups start at 1, and a group's name is at index - 1. A
  // capture beyond the recorded names is named by its zero-based position; for example, the fourth
  // capture with only three names is called "3".
  for (std::size_t index = 1; index < captures->size(); ++index) {
    std::optional<std::string> value;
    if (const auto& capture = (*captures)[index]) {
      // Capture offsets count code points, so the substring is cut from the code-point string and
      // only then converted back to UTF-8.
      value = to_utf8(std::u32string_view(code_points).substr(capture->first, capture->second - capture->first));
    }
    const std::string name =
        index - 1 < component.group_names.size() ? component.group_names[index - 1] : std::to_string(index - 1);
    result.groups.emplace_back(name, std::move(value));
  }
  return result;
}

bool matches_special_scheme(const Component& protocol) {
  // Each special scheme name is tried as input to the protocol regex, so "http*" counts as special
  // because it matches "http". Scheme names are ASCII, so widening each byte gives the correct
  // code points.
  for (const std::string_view scheme : web::special_schemes) {
    if (protocol.regex.exec(std::u32string(scheme.begin(), scheme.end()))) return true;
  }
  return false;
}

}  // namespace orvik::url_pattern::detail
