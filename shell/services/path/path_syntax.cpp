/*
 * Splits path text into typed components under unix or Windows rules, and builds on them.
 * ParsedPath parses once on construction. On Windows it first recognizes a prefix (a drive, a UNC
 * share, a device or one of the extended-length forms), then a root, then names. For each
 * component it records the offset where it ends, so parent() can slice the original text. push
 * joins two paths with the platform's replacement rules, and without_verbatim_prefix shortens an
 * extended-length path when nothing in it depends on the prefix.
 */
#include "services/path/path_syntax.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace orvik::services::path {

namespace {

// Accepts both slashes whatever the syntax; used only while recognizing Windows prefixes.
bool any_slash(char c) { return c == '/' || c == '\\'; }

// The text up to the first separator and the text after it.
std::pair<std::string_view, std::string_view> next_component(std::string_view text, bool verbatim) {
  // After an extended-length marker only a backslash separates, so "a/b" stays one piece.
  const auto end = verbatim ? text.find('\\') : text.find_first_of("/\\");
  if (end == std::string_view::npos) return {text, {}};
  return {text.substr(0, end), text.substr(end + 1)};
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter then a colon: "C:" and "c:x" qualify, "1:" does not.
bool starts_with_drive(std::string_view text) { return text.size() >= 2 && text[1] == ':' && is_ascii_letter(text[0]); }

// A drive that makes up a whole component: "C:" followed by nothing or a separator.
bool exact_drive(std::string_view text) {
  // "C:" alone or "C:\x" is an exact drive; "C:x" is not.
  return starts_with_drive(text) && (text.size() == 2 || any_slash(text[2]));
}

// A recognized prefix's kind and its length in bytes from the start of the text.
struct PrefixFound {
  PrefixKind kind;
  std::size_t length;
};

std::optional<PrefixFound> parse_prefix(std::string_view text) {
  // The markers ("\\", "?\", ".\", "UNC\") are matched with either slash, as the system does.
  const auto marker = [text](std::size_t i) -> char {
    // Reading past the end yields '\0', which matches no marker, so short inputs need no separate
    // length checks.
    if (i >= text.size()) return '\0';
    return text[i] == '/' ? '\\' : text[i];
  };
  if (marker(0) == '\\' && marker(1) == '\\') {
    if (marker(2) == '?' && marker(3) == '\\') {
      if (marker(4) == 'U' && marker(5) == 'N' && marker(6) == 'C' && marker(7) == '\\') {
        // For \\?\UNC\srv\sh\x the length is 8 + 3 + 1 + 2 = 14, covering \\?\UNC\srv\sh; with no
        // share, only the server is taken.
        const auto [server, after] = next_component(text.substr(8), true);
        const auto share = next_component(after, true).first;
        return PrefixFound{PrefixKind::verbatim_unc, 8 + server.size() + (share.empty() ? 0 : 1 + share.size())};
      }
      const std::string_view rest = text.substr(4);
      // \\?\C: takes six bytes only when the drive stands alone as a component; \\?\C:x falls to
      // the plain verbatim form below.
      if (exact_drive(rest)) return PrefixFound{PrefixKind::verbatim_disk, 6};
      // Plain verbatim takes the first backslash-delimited name, as in \\?\pictures.
      return PrefixFound{PrefixKind::verbatim, 4 + next_component(rest, true).first.size()};
    }
    if (marker(2) == '.' && marker(3) == '\\') {
      // A device prefix takes its first name with either slash, so \\.\COM1\x gives 4 + 4 bytes.
      return PrefixFound{PrefixKind::device, 4 + next_component(text.substr(4), false).first.size()};
    }
    const auto [server, after] = next_component(text.substr(2), false);
    const auto share = next_component(after, false).first;
    // \\srv\sh gives 2 + 3 + 1 + 2 = 8 bytes; both the server and the share must be present.
    if (!server.empty() && !share.empty()) return PrefixFound{PrefixKind::unc, 2 + server.size() + 1 + share.size()};
    return std::nullopt;  // "\\server" alone is a root and a name
  }
  // A drive is matched even when text follows, so "C:a" has the prefix "C:" and a relative
  // remainder.
  if (starts_with_drive(text)) return PrefixFound{PrefixKind::disk, 2};
  return std::nullopt;
}

bool is_verbatim_kind(PrefixKind kind) {
  return kind == PrefixKind::verbatim || kind == PrefixKind::verbatim_unc || kind == PrefixKind::verbatim_disk;
}

}  // namespace

// Under unix a backslash is an ordinary character in a name.
bool is_separator(Syntax syntax, char c) { return c == '/' || (syntax == Syntax::windows && c == '\\'); }

char main_separator(Syntax syntax) { return syntax == Syntax::windows ? '\\' : '/'; }

// Fills components_ in order: an optional prefix, then an optional root or leading ".", then the
// names. Each entry holds its kind, its text and the offset just past it.
ParsedPath::ParsedPath(Syntax syntax, std::string_view text) : syntax_(syntax), text_(text) {
  if (syntax == Syntax::windows) {
    if (const auto found = parse_prefix(text)) {
      prefix_ = found->kind;
      // The length is clamped to the text so the substring and later positions stay within it.
      prefix_length_ = std::min(found->length, text.size());
      components_.push_back({ComponentKind::prefix, text.substr(0, prefix_length_), prefix_length_});
    }
  }
  std::size_t position = prefix_length_;
  const bool physical_root = position < text.size() && is_separator(syntax, text[position]);
  // Every prefix but a bare drive implies a root, so \\srv\sh counts as rooted without a trailing
  // separator while "C:a" does not.
  const bool implied_root = prefix_ && *prefix_ != PrefixKind::disk;
  has_root_ = physical_root || implied_root;
  if (physical_root) {
    components_.push_back({ComponentKind::root, text.substr(position, 1), position + 1});
    ++position;
  } else if (implied_root && !verbatim()) {
    // A non-verbatim implied root is recorded as an empty root component, so lexically_normal
    // writes a separator after a UNC or device prefix.
    components_.push_back({ComponentKind::root, {}, position});
  } else if (!has_root_ && position < text.size() && text[position] == '.' &&
             (position + 1 == text.size() || is_separator(syntax, text[position + 1]))) {
    // A leading "." stays: "./a" names a path relative to the current folder explicitly.
    components_.push_back({ComponentKind::current, text.substr(position, 1), position + 1});
    // Only this leading "." survives in a non-verbatim path; later "." pieces are skipped in the
    // loop below.
    ++position;
  }

  // After an extended-length prefix only backslashes split pieces, so "/" stays inside a name.
  const bool only_backslash = verbatim();
  // Using <= lets the loop take the final piece even when it is empty. Empty pieces from doubled
  // or trailing separators are skipped, and the position passes the end after the last piece.
  while (position <= text.size()) {
    std::size_t end = position;
    while (end < text.size() && !(only_backslash ? text[end] == '\\' : is_separator(syntax, text[end]))) ++end;
    const std::string_view piece = text.substr(position, end - position);
    if (piece == ".") {
      // Names are literal after an extended-length prefix.
      if (only_backslash) components_.push_back({ComponentKind::current, piece, end});
    } else if (piece == "..") {
      // ".." is a parent component under every prefix, verbatim ones included.
      components_.push_back({ComponentKind::parent, piece, end});
    } else if (!piece.empty()) {
      components_.push_back({ComponentKind::normal, piece, end});
    }
    position = end + 1;
  }
}

// True only for the three extended-length prefix kinds.
bool ParsedPath::verbatim() const { return prefix_ && is_verbatim_kind(*prefix_); }

// On Windows a root also needs a prefix: "\a" is rooted but tied to the current drive, and "C:a"
// has a prefix but no root, so neither is absolute.
bool ParsedPath::is_absolute() const { return has_root_ && (syntax_ == Syntax::unix || prefix_.has_value()); }

std::optional<std::string_view> ParsedPath::parent() const {
  if (components_.empty()) return std::nullopt;
  const ComponentKind last = components_.back().kind;
  // A path that ends in its prefix or root has no parent, so "/" and "C:" fail.
  if (last == ComponentKind::prefix || last == ComponentKind::root) return std::nullopt;
  // A lone name has the empty path as its parent.
  if (components_.size() == 1) return text_.substr(0, 0);
  // Cuts the text at the end offset of the second-to-last component. For "/a/b" that is a's end at
  // 2, giving "/a"; for "/a" it is the root's end at 1, giving "/".
  return text_.substr(0, components_[components_.size() - 2].end);
}

std::optional<std::string_view> ParsedPath::file_name() const {
  // Only a normal last component is a name, so a path ending in ".." has none.
  if (components_.empty() || components_.back().kind != ComponentKind::normal) return std::nullopt;
  return components_.back().text;
}

std::optional<std::string_view> ParsedPath::extension() const {
  const auto name = file_name();
  if (!name) return std::nullopt;
  const auto dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

// A path that is absolute or has a prefix replaces base. One with a root but no prefix keeps only
// base's prefix. Any other path is appended with one separator.
std::string push(Syntax syntax, std::string_view base, std::string_view path) {
  const ParsedPath parsed_base(syntax, base);
  const ParsedPath parsed_path(syntax, path);
  bool need_separator = !base.empty() && !is_separator(syntax, base.back());
  // "C:" + "a" is "C:a": relative to the drive's current folder.
  if (parsed_base.prefix() == PrefixKind::disk && parsed_base.prefix_text().size() == base.size()) {
    // A base that is only a drive takes no separator.
    need_separator = false;
  }

  // On Windows "D:x" is not absolute, but its prefix still makes it replace the base.
  if (parsed_path.is_absolute() || parsed_path.prefix()) return std::string(path);

  // A verbatim base reads ".", ".." and "/" literally, so the two paths' components are merged and
  // rebuilt instead of joined as text.
  if (parsed_base.verbatim() && !path.empty()) {
    std::vector<Component> parts = parsed_base.components();
    for (const auto& component : parsed_path.components()) {
      switch (component.kind) {
        case ComponentKind::root:
          // A rooted path keeps only the first part, which for a verbatim base is its prefix.
          parts.resize(1);
          parts.push_back(component);
          break;
        case ComponentKind::current:
          break;
        case ComponentKind::parent:
          // ".." removes only a name, never the prefix or root: \\?\C:\a plus "..\b" gives
          // \\?\C:\b.
          if (parts.back().kind == ComponentKind::normal) parts.pop_back();
          break;
        default:
          parts.push_back(component);
      }
    }
    std::string joined;
    bool separate = false;
    for (const auto& part : parts) {
      // A backslash goes before each part except the first and the part right after a root, whose
      // own backslash already separates them.
      if (separate && part.kind != ComponentKind::root) joined += '\\';
      switch (part.kind) {
        case ComponentKind::root:
          joined += '\\';
          break;
        case ComponentKind::current:
          joined += '.';
          break;
        case ComponentKind::parent:
          joined += "..";
          break;
        default:
          joined += part.text;
      }
      separate = part.kind != ComponentKind::root;
    }
    return joined;
  }

  std::string joined;
  if (parsed_path.has_root()) {
    // C:\a plus \x gives C:\x: the drive is kept and its folders replaced.
    joined = parsed_base.prefix_text();
  } else {
    joined = base;
    if (need_separator) joined += main_separator(syntax);
  }
  joined += path;
  return joined;
}

namespace {

// A name Windows gives a device in every folder ("NUL", "com1.txt").
bool is_reserved_device_name(std::string_view name) {
  // Only the text before the first dot counts, with trailing spaces cut and letters made
  // uppercase: "com1.txt" gives "COM1" and "nul .log" gives "NUL".
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  std::ranges::transform(stem, stem.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  static constexpr std::array<std::string_view, 4> plain = {"CON", "PRN", "AUX", "NUL"};
  if (std::ranges::find(plain, stem) != plain.end()) return true;
  // COM and LPT need exactly one digit after them, so "COM" and "COM10" are not reserved.
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

// A name that keeps its meaning without the extended-length prefix.
bool is_ordinary_name(std::string_view name) {
  // A trailing dot or space, a control character, a reserved character or a device name would be
  // changed or read differently once the prefix is gone.
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::string_view("<>:\"|?*/").find(c) != std::string_view::npos) return false;
  }
  return !is_reserved_device_name(name);
}

// The ordinary length limit of a path, without its terminator.
constexpr std::size_t max_ordinary_length = 259;

}  // namespace

// Returns path unchanged unless it is a Windows extended-length drive or UNC path that can be
// written without the prefix and keep its meaning.
std::string without_verbatim_prefix(Syntax syntax, std::string path) {
  if (syntax != Syntax::windows) return path;
  const ParsedPath parsed(syntax, path);
  std::string shorter;
  if (parsed.prefix() == PrefixKind::verbatim_disk) {
    // "\\?\C:" alone would become the drive's current folder.
    if (parsed.components().size() < 2 || parsed.components()[1].kind != ComponentKind::root) return path;
    // \\?\C:\a becomes C:\a by cutting the four marker bytes.
    shorter = path.substr(4);
  } else if (parsed.prefix() == PrefixKind::verbatim_unc) {
    const std::string_view server_share = parsed.prefix_text().substr(8);
    const auto [server, share] = next_component(server_share, true);
    // A slash in the server or share is literal under the prefix and would become a separator
    // without it.
    if (server.empty() || share.empty() || server_share.find('/') != std::string_view::npos) return path;
    // \\?\UNC\srv\sh\a becomes \\srv\sh\a: the text from the backslash after UNC onward, with one
    // backslash added in front.
    shorter = "\\" + path.substr(7);
  } else {
    return path;
  }
  // Past 259 bytes the shorter form would exceed the ordinary length limit, so the prefix stays.
  if (shorter.size() > max_ordinary_length) return path;
  for (const auto& component : parsed.components()) {
    // Any "." or ".." component keeps the prefix, since without it the system would collapse them.
    if (component.kind == ComponentKind::current || component.kind == ComponentKind::parent) return path;
    if (component.kind == ComponentKind::normal && !is_ordinary_name(component.text)) return path;
  }
  return shorter;
}

}  // namespace orvik::services::path
