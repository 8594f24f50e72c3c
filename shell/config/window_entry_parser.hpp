#pragma once
// Reads a window entry from JSON: the option object of the window-creating commands. Keys are
// case-sensitive, each accepted in its camelCase form and most also in kebab-case; an unknown
// key, a key given twice (in either form) or a value of the wrong kind fails the whole parse.

#include <string_view>

#include <boost/json/value.hpp>

#include "config/window_entry.hpp"
#include "support/result.hpp"

namespace orvik::config {

[[nodiscard]] Result<WindowEntry> parse_window_entry(const boost::json::value& input);

// The same from JSON text. The text is read with an eye for keys given twice, which a JSON value
// no longer shows: `{"title":"a","title":"b"}` fails with "duplicate field `title`" rather than
// keeping one of the two.
[[nodiscard]] Result<WindowEntry> parse_window_entry_text(std::string_view text);

}  // namespace orvik::config
