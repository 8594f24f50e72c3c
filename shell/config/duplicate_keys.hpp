#pragma once
// Finding a key given twice in one JSON object. A JSON value keeps one member per key, so a
// text that names a key twice loses one of them silently once read; option objects are checked
// on the text first, so that such a text fails instead.

#include <optional>
#include <string>
#include <string_view>

namespace orvik::config {

// The first key that some object of `text` names twice, at any depth; none when every object's
// keys differ. Malformed text has no duplicate: reading it fails on its own later.
[[nodiscard]] std::optional<std::string> first_duplicate_key(std::string_view text);

}  // namespace orvik::config
