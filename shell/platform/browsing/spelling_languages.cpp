/*
 * Turns locale names into dictionary names by cutting each at its first '.' or '@' and dropping
 * empty, "C" and "POSIX" results. Only the first of any duplicates is kept, so "sw_TZ.UTF-8"
 * followed by "sw_TZ" gives one "sw_TZ".
 */
#include "platform/browsing/spelling_languages.hpp"

#include <algorithm>

namespace orvik::platform::browsing {

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
  std::vector<std::string> languages;
  for (std::string_view name : locale_names) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") continue;
    if (std::ranges::find(languages, name) == languages.end()) languages.emplace_back(name);
  }
  return languages;
}

}  // namespace orvik::platform::browsing
