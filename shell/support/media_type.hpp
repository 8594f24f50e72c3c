#pragma once
// Media types (MIME types) as the WHATWG MIME Sniffing Standard parses and serialises them.
// Parsing lowercases the type, the subtype and parameter names; parameter values keep their
// case. Input is bytes: 0x80..0xFF count as the code points U+0080..U+00FF, as in header values.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/result.hpp"

namespace orvik {

struct MediaType {
  std::string type;
  std::string subtype;
  // In order of first appearance; a later duplicate name is dropped while parsing.
  std::vector<std::pair<std::string, std::string>> parameters;

  static Result<MediaType> parse(std::string_view text);

  // "type/subtype".
  std::string essence() const { return type + '/' + subtype; }
  // The essence and each parameter as ";name=value", the value quoted when it is not a token.
  std::string serialize() const;
  // The value of a parameter (name compared without regard to case), or nullptr.
  const std::string* parameter(std::string_view name) const;

  // Same type and subtype ignoring letter case, and the same parameters in any order (names
  // ignoring case, values exactly): "application/json; charset=utf-8" is not "application/json".
  friend bool operator==(const MediaType& a, const MediaType& b);
};

// True when the media type's essence is `essence`, ignoring letter case; parameters play no part.
bool has_essence(const MediaType& media_type, std::string_view essence);

}  // namespace orvik
