/*
 * Splits a uri-list into lines, trims each one, and skips blank and comment lines. Each remaining
 * entry is checked for a `file:` scheme, a local host and an absolute path, then percent-decoded
 * into a path. Entries that fail any check are dropped silently instead of failing the whole list.
 */
#include "platform/rules/file_drop_paths.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace orvik::platform {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-escapes decoded to their bytes; a malformed escape or an escaped NUL makes no path.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Two characters must follow '%', so "%4" at the end makes no path.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "%2F" gives '/' and "%41" gives 'A'.
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return std::nullopt;
    bytes += byte;
    i += 2;
  }
  return bytes;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::optional<std::filesystem::path> local_path_of(std::string_view uri, std::string_view local_host) {
  constexpr std::string_view scheme = "file:";
  // The scheme is matched case-insensitively, so "FILE:/tmp/a" is accepted.
  if (uri.size() < scheme.size() || !equal_ignoring_ascii_case(uri.substr(0, scheme.size()), scheme)) return std::nullopt;
  std::string_view rest = uri.substr(scheme.size());
  // A query or fragment is no part of a file's name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equal_ignoring_ascii_case(host, "localhost") &&
        (local_host.empty() || !equal_ignoring_ascii_case(host, local_host))) {
      return std::nullopt;
    }
    rest.remove_prefix(slash);
  }
  // A relative form such as "file:tmp/a" is rejected.
  if (!rest.starts_with('/')) return std::nullopt;
  auto decoded = percent_decoded(rest);
  if (!decoded) return std::nullopt;
  return std::filesystem::path(std::move(*decoded));
}

}  // namespace

std::vector<std::filesystem::path> local_paths_of_uri_list(std::string_view uri_list, std::string_view local_host) {
  std::vector<std::filesystem::path> paths;
  while (!uri_list.empty()) {
    // CR and LF each end a line, so CRLF leaves an empty line between them, which is then skipped.
    const auto end = uri_list.find_first_of("\r\n");
    std::string_view line = uri_list.substr(0, end);
    uri_list = end == std::string_view::npos ? std::string_view{} : uri_list.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = local_path_of(line, local_host)) paths.push_back(std::move(*path));
  }
  return paths;
}

}  // namespace orvik::platform
