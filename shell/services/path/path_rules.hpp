#pragma once
// The arithmetic of the path commands, on either flavour: text in, text out. Nothing here reads
// the file system; `resolve` takes the current folder as an input.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/path/path_syntax.hpp"
#include "support/result.hpp"

namespace orvik::services::path {

inline constexpr std::string_view no_parent_text = "path does not have a parent";
inline constexpr std::string_view no_extension_text = "path does not have an extension";
inline constexpr std::string_view no_basename_text = "path does not have a basename";

// "." dropped, ".." taking away the name before it (a relative path keeps the ".." that nothing
// precedes; nothing goes above a root), prefix and root kept, separators made single and the
// flavour's own, the extended-length prefix dropped where it can be. Empty when nothing is left.
[[nodiscard]] std::string lexically_normal(Syntax syntax, std::string_view path);

// As lexically_normal, "." for a path that comes to nothing, and with a separator at the end
// when the input ended with one.
[[nodiscard]] std::string normalize(Syntax syntax, std::string_view path);

// Every element followed by a separator, put together and made lexically normal; "." when
// nothing is left.
[[nodiscard]] std::string join(Syntax syntax, std::span<const std::string> paths);

// `current_dir` with each of `paths` pushed onto it in turn (an absolute one replaces what came
// before), made lexically normal.
[[nodiscard]] std::string resolve(Syntax syntax, std::string_view current_dir, std::span<const std::string> paths);

// Everything before the last component; fails for a root, a bare prefix or the empty path.
[[nodiscard]] Result<std::string> dirname(Syntax syntax, std::string_view path);
// The extension of the last component, without its dot.
[[nodiscard]] Result<std::string> extname(Syntax syntax, std::string_view path);
// The last component, without `ext` when it ends with it.
[[nodiscard]] Result<std::string> basename(Syntax syntax, std::string_view path, std::optional<std::string_view> ext);
[[nodiscard]] bool is_absolute(Syntax syntax, std::string_view path);

// A page's path appended below `base` so that the result never leaves it: ".." becomes "_up_",
// a root "_root_"; prefixes and "." go, names stay.
[[nodiscard]] std::string append_contained(Syntax syntax, std::string base, std::string_view path);

}  // namespace orvik::services::path
