#pragma once
// Letters and digits of every script: the code points of general categories L* (letters), Nd,
// Nl and No (numbers). The table is generated at build time from the Unicode character database
// (tools/alphanumeric_table_generator.cpp).

#include <span>

namespace orvik {

// Inclusive bounds.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Sorted, disjoint and merged where they touch; generated.
extern const std::span<const CodePointRange> alphanumeric_ranges;

[[nodiscard]] bool is_alphanumeric(char32_t code_point);

}  // namespace orvik
