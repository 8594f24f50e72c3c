#include "support/alphanumeric.hpp"

#include <algorithm>

namespace orvik {

bool is_alphanumeric(char32_t code_point) {
  if (code_point < 0x80) {
    return (code_point >= U'0' && code_point <= U'9') || (code_point >= U'A' && code_point <= U'Z') ||
           (code_point >= U'a' && code_point <= U'z');
  }
  // The first range that ends at or after the code point holds it, if any does.
  const auto found = std::ranges::lower_bound(alphanumeric_ranges, code_point, {}, &CodePointRange::last);
  return found != alphanumeric_ranges.end() && found->first <= code_point;
}

}  // namespace orvik
