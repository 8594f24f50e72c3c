/*
 * Implements the path commands' arithmetic on ParsedPath components. lexically_normal is the core:
 * it rebuilds a path from its prefix, its root and a stack of names. normalize, join and resolve
 * all finish through it, differing in how they build the input and what they return for an empty
 * result. dirname, extname and basename each read one part of a ParsedPath. append_contained
 * rebuilds a page's path below a base without letting it climb out.
 */
#include "services/path/path_rules.hpp"

#include <vector>

#include "support/text.hpp"

namespace orvik::services::path {

namespace {

// Names from a page are always UTF-8; names from the system may not be, and are left out.
bool is_valid_utf8(std::string_view text) { return utf8_lossy(text) == text; }

// Uses the flavour's separators, so on unix a trailing backslash does not count.
bool ends_with_separator(Syntax syntax, std::string_view text) {
  return !text.empty() && is_separator(syntax, text.back());
}

}  // namespace

std::string lexically_normal(Syntax syntax, std::string_view path) {
  const ParsedPath parsed(syntax, path);
  const char separator = main_separator(syntax);
  std::string_view prefix;
  // rooted decides whether an excess ".." is kept; root_written decides whether a separator
  // follows the prefix. They differ for a verbatim prefix with nothing after it, as in \\?\C:,
  // where the path is rooted but no root component exists.
  bool rooted = parsed.has_root();
  bool root_written = false;
  std::vector<std::string_view> names;
  for (const auto& component : parsed.components()) {
    switch (component.kind) {
      case ComponentKind::prefix:
        prefix = component.text;
        break;
      case ComponentKind::root:
        root_written = true;
        break;
      case ComponentKind::current:
        break;
      case ComponentKind::parent:
        // A ".." cancels the previous real name but never another "..". For "a/./b/../../..", a
        // and b are pushed, then b and a are popped, and the third ".." is kept because the path
        // is relative, giving "..".
        if (!names.empty() && names.back() != "..") {
          names.pop_back();
        } else if (!rooted) {
          // Under a root the excess ".." is dropped: "/../a" gives "/a".
          names.push_back("..");
        }
        break;
      case ComponentKind::normal:
        // A name that fails the check vanishes from the result rather than being replaced.
        if (is_valid_utf8(component.text)) names.push_back(component.text);
        break;
    }
  }
  std::string result(prefix);
  if (root_written) result += separator;
  // For "C:a\..\b" the names follow "C:" with no separator, giving "C:b", which stays relative to
  // the drive's current folder.
  const bool bare_drive = parsed.prefix() == PrefixKind::disk && !root_written;
  for (const auto name : names) {
    // A separator goes in only when the text so far does not already end in one, so a root's
    // separator is not doubled.
    if (!result.empty() && !ends_with_separator(syntax, result) && !(bare_drive && result.size() == prefix.size())) {
      result += separator;
    }
    result += name;
  }
  // The verbatim prefix comes off last, once the names are final, since whether it can go depends
  // on them.
  return without_verbatim_prefix(syntax, std::move(result));
}

std::string normalize(Syntax syntax, std::string_view path) {
  std::string result = lexically_normal(syntax, path);
  if (result.empty()) return ".";
  // The trailing separator is checked on the raw input, so "a/b/" keeps it while "a/b" stays bare.
  if (ends_with_separator(syntax, path) && !ends_with_separator(syntax, result)) result += main_separator(syntax);
  return result;
}

std::string join(Syntax syntax, std::span<const std::string> paths) {
  std::string joined;
  for (const auto& element : paths) {
    // Elements are glued as text, not pushed, so an absolute element does not reset the result.
    // "a" then "/b" makes "a//b/", which normalizes to "a/b", where resolve would give "/b".
    joined += element;
    if (!element.empty() && !ends_with_separator(syntax, element)) joined += main_separator(syntax);
  }
  std::string result = lexically_normal(syntax, joined);
  return result.empty() ? "." : result;
}

std::string resolve(Syntax syntax, std::string_view current_dir, std::span<const std::string> paths) {
  std::string resolved(current_dir);
  // With current folder "/home/u" and paths "a" and "../b", the pushes give "/home/u/a/../b", and
  // normalizing gives "/home/u/b".
  for (const auto& element : paths) resolved = push(syntax, resolved, element);
  return lexically_normal(syntax, resolved);
}

Result<std::string> dirname(Syntax syntax, std::string_view path) {
  // The parent is a slice of the original text, not a normalized path. "a//b" gives "a", and a
  // single name gives the empty string rather than a failure.
  const auto parent = ParsedPath(syntax, path).parent();
  if (!parent) return Failure{std::string(no_parent_text)};
  return std::string(*parent);
}

Result<std::string> extname(Syntax syntax, std::string_view path) {
  // A name whose only dot comes first, like ".bashrc", has no extension. "a.tar.gz" gives "gz",
  // and "a." gives the empty string.
  const auto extension = ParsedPath(syntax, path).extension();
  if (!extension) return Failure{std::string(no_extension_text)};
  return std::string(*extension);
}

Result<std::string> basename(Syntax syntax, std::string_view path, std::optional<std::string_view> ext) {
  auto name = ParsedPath(syntax, path).file_name();
  if (!name) return Failure{std::string(no_basename_text)};
  // Only a matching suffix is removed, and only once: "a.txt" with ".txt" gives "a", and with
  // ".md" it stays "a.txt".
  if (ext && name->ends_with(*ext)) name->remove_suffix(ext->size());
  return std::string(*name);
}

bool is_absolute(Syntax syntax, std::string_view path) { return ParsedPath(syntax, path).is_absolute(); }

std::string append_contained(Syntax syntax, std::string base, std::string_view path) {
  // Names are added one by one and never parsed again, so that no name ("C:") can turn the
  // rest into a path of its own.
  std::string result = std::move(base);
  // Appends a name as text, with one separator before it unless the result already ends in one.
  const auto append = [&](std::string_view name) {
    if (!result.empty() && !ends_with_separator(syntax, result)) result += main_separator(syntax);
    result += name;
  };
  const ParsedPath parsed(syntax, path);
  for (const auto& component : parsed.components()) {
    switch (component.kind) {
      // A prefix such as "C:" or \\srv\sh is dropped outright, as is a "." component.
      case ComponentKind::prefix:
      case ComponentKind::current:
        break;
      case ComponentKind::root:
        // A root is kept as a visible name, so "/etc" below base "/res" becomes "/res/_root_/etc"
        // on unix.
        append("_root_");
        break;
      case ComponentKind::parent:
        append("_up_");
        break;
      case ComponentKind::normal: {
        // After an extended-length prefix "a/../.." is one name; appended to an ordinary folder
        // it would climb, so its parts are taken one by one.
        std::string_view rest = component.text;
        // Splits the component on the flavour's separators: "a/../.." gives "a", "_up_", "_up_",
        // and empty or "." parts, as in "a//./b", are skipped.
        while (true) {
          std::size_t end = 0;
          while (end < rest.size() && !is_separator(syntax, rest[end])) ++end;
          const std::string_view part = rest.substr(0, end);
          if (part == "..") {
            append("_up_");
          } else if (!part.empty() && part != ".") {
            append(part);
          }
          if (end == rest.size()) break;
          rest.remove_prefix(end + 1);
        }
        break;
      }
    }
  }
  return result;
}

}  // namespace orvik::services::path
