#pragma once
// Names for the cases of parameterized suites, so that test lists and ctest show what a case is
// ("3_u8_256") rather than a dump of its bytes. The index keeps names unique; the label is cut to
// letters, digits and underscores, which is all a test name may hold.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvik::testing_support {

inline std::string case_name(std::size_t index, std::string_view label) {
  constexpr std::size_t longest_label = 48;
  std::string name = std::to_string(index);
  bool gap = true;  // an underscore joins the index and each run of readable characters
  for (const char c : label) {
    if (name.size() >= longest_label) break;
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

}  // namespace orvik::testing_support
