#pragma once
// The spell-checking languages: the user's languages, in order of preference, as dictionary
// names ("en_US", "sw").

#include <string>
#include <string_view>
#include <vector>

namespace orvik::platform::browsing {

// From the locale names of the user's language list (e.g. "sw_TZ.UTF-8", "sw_TZ", "sw", "C"):
// without codeset and modifier, without "C" and "POSIX", each once. The engine keeps those for
// which a dictionary is installed.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

}  // namespace orvik::platform::browsing
