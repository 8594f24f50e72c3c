#pragma once
// Finding a key given twice in one JSON object. A JSON value keeps one member per key, so a
// text that names a key twice loses one of them silently once read; option objects are checked
// on the text first, so that such a text fails instead.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvik::config {

// The first key that some object of `text` names twice, at any depth; none when every object's
// keys differ. Malformed text has no duplicate: reading it fails on its own later.
[[nodiscard]] std::optional<std::string> first_duplicate_key(std::string_view text);

// The same within one value of `text`: the one reached from the top through the object members
// named by `path` in turn (`{"payload":{"options":{…}}}` with the path "payload", "options").
// Keys given twice elsewhere in the text do not count, except the path's last member itself given
// twice in its object; none when the path leads nowhere.
[[nodiscard]] std::optional<std::string> first_duplicate_key(std::string_view text,
                                                             std::span<const std::string_view> path);

}  // namespace orvik::config
