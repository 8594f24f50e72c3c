#pragma once
// A URL pattern component as a list of parts (fixed text, named or numbered groups with their
// prefix, suffix and modifier), parsed from the pattern string, and the two texts generated from
// the list: the anchored regular expression and the normalised pattern string.

#include <string>
#include <string_view>
#include <vector>

#include "support/result.hpp"

namespace orvik::url_pattern::detail {

struct PatternOptions {
  std::string delimiter;  // one code point or empty
  std::string prefix;     // one code point or empty
  bool ignore_case = false;
};

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
  PartType type = PartType::FixedText;
  std::string value;  // fixed text, or the regular expression of a Regexp part
  PartModifier modifier = PartModifier::None;
  std::string name;
  std::string prefix;
  std::string suffix;
};

// Canonicalises the fixed text of one component; fails for text the component cannot hold.
using EncodingCallback = Result<std::string> (*)(std::string_view);

[[nodiscard]] Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                             const PatternOptions& options,
                                                             EncodingCallback encode);

struct GeneratedRegex {
  std::string source;
  std::vector<std::string> group_names;
};
[[nodiscard]] GeneratedRegex generate_regular_expression(const std::vector<Part>& parts,
                                                         const PatternOptions& options);
[[nodiscard]] std::string generate_pattern_string(const std::vector<Part>& parts,
                                                  const PatternOptions& options);

[[nodiscard]] std::string escape_pattern_string(std::string_view text);
[[nodiscard]] std::string escape_regexp_string(std::string_view text);

}  // namespace orvik::url_pattern::detail
