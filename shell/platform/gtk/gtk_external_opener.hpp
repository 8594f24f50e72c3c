#pragma once
// Hands an address to the user's default browser (or mail program). The engine tests replace
// the browser with a program of their own through ORVIK_EXTERNAL_OPENER, which is then run with
// the address as its only argument.

#include <string>

namespace orvik::platform::gtk {

inline constexpr const char* external_opener_variable = "ORVIK_EXTERNAL_OPENER";

void open_in_default_browser(const std::string& url);

}  // namespace orvik::platform::gtk
