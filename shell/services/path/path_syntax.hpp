#pragma once
// How a path text falls apart into components, on either flavour. Purely lexical: nothing here
// looks at the file system.
//
// windows: "/" and "\" both separate, except after an extended-length prefix ("\\?\…"), where only
// "\" does. A path may start with a prefix: a drive ("C:"), a server share ("\\server\share"), a
// device ("\\.\COM1") or one of the extended-length forms ("\\?\C:", "\\?\UNC\server\share",
// "\\?\name"). Every prefix but a bare drive implies a root.
// unix: "/" separates; no prefixes.
//
// A path is absolute with a root on unix, and with both a prefix and a root on windows ("\a" and
// "C:a" are relative there).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::services::path {

enum class Syntax { windows, unix };

enum class PrefixKind { verbatim, verbatim_unc, verbatim_disk, device, unc, disk };

enum class ComponentKind { prefix, root, current, parent, normal };

struct Component {
  ComponentKind kind;
  std::string_view text;  // as written; the root is the separator written (empty when implied)
  std::size_t end = 0;    // where the component ends in the path text
};

// One path text taken apart. Holds views into `text`, which must outlive it.
class ParsedPath {
 public:
  ParsedPath(Syntax syntax, std::string_view text);

  [[nodiscard]] const std::vector<Component>& components() const { return components_; }
  [[nodiscard]] std::optional<PrefixKind> prefix() const { return prefix_; }
  [[nodiscard]] std::string_view prefix_text() const { return text_.substr(0, prefix_length_); }
  [[nodiscard]] bool has_root() const { return has_root_; }
  [[nodiscard]] bool is_absolute() const;
  [[nodiscard]] bool verbatim() const;

  // Everything before the last component, as written (trailing separators dropped); nothing for
  // a path without components or ending in its root or prefix.
  [[nodiscard]] std::optional<std::string_view> parent() const;
  // The last component when it is a name (not ".", "..", a root or a prefix).
  [[nodiscard]] std::optional<std::string_view> file_name() const;
  // The text after the last dot of the file name; nothing without a dot, or when the only dot
  // starts the name. "archive." has the empty extension.
  [[nodiscard]] std::optional<std::string_view> extension() const;

 private:
  Syntax syntax_;
  std::string_view text_;
  std::optional<PrefixKind> prefix_;
  std::size_t prefix_length_ = 0;
  bool has_root_ = false;
  std::vector<Component> components_;
};

[[nodiscard]] bool is_separator(Syntax syntax, char c);
[[nodiscard]] char main_separator(Syntax syntax);

// The ordinary join of one path onto another: an absolute `path`, or one with a prefix, replaces
// `base`; one with a root but no prefix keeps only the prefix of `base`; otherwise `path` is
// added after a separator (none after a bare drive such as "C:"). Onto an extended-length
// `base`, "." and ".." of `path` are resolved, because such paths take every name literally.
[[nodiscard]] std::string push(Syntax syntax, std::string_view base, std::string_view path);

// Without a leading extended-length prefix where the path means the same without it: a drive
// path ("\\?\C:\a" to "C:\a") or a server share ("\\?\UNC\s\h\a" to "\\s\h\a") whose names are
// all usable without the prefix and that stays within the ordinary length limit. Other paths and
// the unix flavour are returned as they are.
[[nodiscard]] std::string without_verbatim_prefix(Syntax syntax, std::string path);

}  // namespace orvik::services::path
