/*
 * Reads a user-dirs file line by line. user_dir_entry splits the text at newlines and hands each
 * line to parse_line. parse_line accepts only a KEY="path" line whose path is absolute or starts
 * with $HOME, then unescapes and normalises that path.
 */
#include "platform/folders/user_dirs.hpp"

#include <string>

namespace orvik::platform {

namespace {

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::optional<std::filesystem::path> parse_line(std::string_view line, std::string_view key,
                                                const std::filesystem::path& home) {
  line = skip_blanks(line);
  // The key must start the line after any blanks. A longer name sharing the prefix, such as
  // "XDG_MUSIC_DIRX", passes this check but then fails the '=' check.
  if (!line.starts_with(key)) return std::nullopt;
  line = skip_blanks(line.substr(key.size()));
  if (!line.starts_with('=')) return std::nullopt;
  line = skip_blanks(line.substr(1));
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  bool relative_to_home = false;
  if (line.starts_with("$HOME")) {
    line.remove_prefix(5);
    if (!line.starts_with('/') && !line.starts_with('"')) return std::nullopt;  // "$HOMEX" is no folder
    relative_to_home = true;
  } else if (!line.starts_with('/')) {
    return std::nullopt;  // only absolute paths or paths under home are meaningful
  }
  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      closed = true;
      break;
    }
    // A backslash makes the next character literal, so \" adds a quote instead of closing the
    // value.
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  if (!closed) return std::nullopt;
  if (!relative_to_home) return std::filesystem::path(value).lexically_normal();
  while (!value.empty() && value.front() == '/') value.erase(0, 1);
  return (value.empty() ? home : home / value).lexically_normal();
}

}  // namespace

std::filesystem::path user_dirs_file(std::optional<std::string_view> xdg_config_home,
                                     const std::filesystem::path& home) {
  // An empty or relative value is ignored, the same as an unset variable.
  if (xdg_config_home && !xdg_config_home->empty() && xdg_config_home->front() == '/') {
    return std::filesystem::path(*xdg_config_home) / "user-dirs.dirs";
  }
  return home / ".config" / "user-dirs.dirs";
}

std::optional<std::filesystem::path> user_dir_entry(std::string_view user_dirs_text, std::string_view key,
                                                    const std::filesystem::path& home) {
  std::optional<std::filesystem::path> found;
  while (!user_dirs_text.empty()) {
    const auto end = user_dirs_text.find('\n');
    const auto line = user_dirs_text.substr(0, end);
    // A later usable line replaces an earlier one, while an unusable line keeps the last good
    // result.
    if (auto folder = parse_line(line, key, home)) found = std::move(folder);
    // Without a final newline, the last line is still parsed before the loop stops.
    if (end == std::string_view::npos) break;
    user_dirs_text.remove_prefix(end + 1);
  }
  return found;
}

}  // namespace orvik::platform
