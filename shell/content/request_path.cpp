#include "content/request_path.hpp"
#include "web/protocol.hpp"

#include "support/text.hpp"

namespace orvik::content {

namespace {

std::string custom_scheme_transport_prefix(std::string_view scheme_name, bool use_https_scheme) {
  std::string prefix;
  prefix.append(web::Flavour::transport_scheme(use_https_scheme)).append("://");
  prefix.append(scheme_name).append(".");
  return prefix;
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Inside a verbatim path only the backslash separates.
bool is_separator(char c, bool verbatim) { return c == '\\' || (!verbatim && c == '/'); }
bool is_any_separator(char c) { return c == '\\' || c == '/'; }

// Length of the name that starts at `from` and ends before the next separator.
std::size_t name_length(std::string_view path, std::size_t from, bool verbatim) {
  // When `from` is at the end of the path or on a separator, the length is 0, and callers read
  // that as an empty name.
  std::size_t end = from;
  while (end < path.size() && !is_separator(path[end], verbatim)) ++end;
  return end - from;
}

enum class PrefixKind { none, disk, unc, device, verbatim };

struct Prefix {
  PrefixKind kind = PrefixKind::none;
  std::size_t length = 0;
};

// "C:" with nothing or a separator after it.
bool is_exact_drive(std::string_view text) {
  return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':' &&
         (text.size() == 2 || is_any_separator(text[2]));
}

// Returns the kind and length of the leading prefix. For "\\?\UNC\srv\sh\x" the server starts at 8
// and is 3 long, and the share adds 1 + 2, so the prefix is "\\?\UNC\srv\sh" (length 14).
Prefix parse_prefix(std::string_view path) {
  if (path.size() >= 2 && is_any_separator(path[0]) && is_any_separator(path[1])) {
    // A verbatim path must be written with backslashes: "\\?\".
    if (path.starts_with("\\\\?\\")) {
      constexpr std::size_t after_marker = 4;
      const std::string_view rest = path.substr(after_marker);
      if (rest.starts_with("UNC\\")) {
        // \\?\UNC\server\share
        const std::size_t server_start = after_marker + 4;
        const std::size_t server = name_length(path, server_start, true);
        std::size_t length = server_start + server;
        // Without a share name the prefix stops after the server, so "\\?\UNC\srv" gives length
        // 11.
        if (length < path.size()) {
          const std::size_t share = name_length(path, length + 1, true);
          if (share > 0) length += 1 + share;
        }
        return {PrefixKind::verbatim, length};
      }
      // "\\?\C:\x" gives the 6-character prefix "\\?\C:". "\\?\C:x" is not an exact drive and
      // falls through to take "C:x" as the name.
      if (is_exact_drive(rest)) return {PrefixKind::verbatim, after_marker + 2};  // \\?\C:
      return {PrefixKind::verbatim, after_marker + name_length(path, after_marker, true)};
    }
    // "\\.\COM1\x" gives the prefix "\\.\COM1" (4 + 4).
    if (path.size() >= 4 && path[2] == '.' && is_any_separator(path[3])) {
      // \\.\device
      return {PrefixKind::device, 4 + name_length(path, 4, false)};
    }
    // \\server\share, both names present
    const std::size_t server = name_length(path, 2, false);
    // This skips exactly one separator after the server. "\\srv" (share_start 6 beyond size 5) and
    // "\\srv\" (empty share) both yield no prefix.
    const std::size_t share_start = 2 + server + 1;
    if (server > 0 && share_start <= path.size()) {
      const std::size_t share = name_length(path, share_start, false);
      if (share > 0) return {PrefixKind::unc, share_start + share};
    }
    // With no valid share, the leading separators are left to become the root, and the repeats
    // collapse as empty names.
    return {};
  }
  // A drive letter is a prefix whatever follows, so "C:foo" has the prefix "C:" and no root.
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return {PrefixKind::disk, 2};
  return {};
}

}  // namespace

bool belongs_to_custom_scheme(std::string_view uri, std::string_view scheme_name, bool use_https_scheme) {
  return uri.starts_with(custom_scheme_transport_prefix(scheme_name, use_https_scheme));
}

// The names are tried in order and the first match wins, so an earlier name shadows a later one
// that both match.
std::optional<std::size_t> find_custom_scheme(std::string_view uri, std::span<const std::string> scheme_names,
                                              bool use_https_scheme) {
  for (std::size_t index = 0; index < scheme_names.size(); ++index) {
    if (belongs_to_custom_scheme(uri, scheme_names[index], use_https_scheme)) return index;
  }
  return std::nullopt;
}

std::string rewrite_custom_scheme_address(std::string_view uri, std::string_view scheme_name,
                                          bool use_https_scheme) {
  const std::string from = custom_scheme_transport_prefix(scheme_name, use_https_scheme);
  std::string to(scheme_name);
  to.append("://");

  std::string rewritten;
  // Each replacement is shorter than the text it replaces, so the result never exceeds the size of
  // `uri`.
  rewritten.reserve(uri.size());
  std::size_t position = 0;
  for (;;) {
    const std::size_t found = uri.find(from, position);
    if (found == std::string_view::npos) break;
    rewritten.append(uri.substr(position, found - position)).append(to);
    // The search resumes after the replaced text, so an occurrence inside a query is rewritten too
    // and no rewritten text is scanned again.
    position = found + from.size();
  }
  rewritten.append(uri.substr(position));
  return rewritten;
}

std::string extract_request_path(std::string_view address, std::string_view scheme_name) {
  address = address.substr(0, address.find_first_of("?#"));

  std::string host_prefix(scheme_name);
  host_prefix.append("://localhost");
  std::string_view raw_path;
  if (address.size() > host_prefix.size() && address.starts_with(host_prefix)) {
    raw_path = address.substr(host_prefix.size());
  }
  // Only one slash is removed, so "/a//" ends as "a/".
  if (raw_path.ends_with('/')) raw_path.remove_suffix(1);

  std::string path = percent_decode_lossy(raw_path);
  // A bare "/" also lands here, because its one slash was already removed as trailing.
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

std::string app_request_path(const web::Flavour& flavour, std::string_view request_uri,
                             bool use_https_scheme) {
  // On the windows flavour the address must be rewritten first, or the host prefix test in
  // extract_request_path fails and every request maps to "index.html".
  if (flavour.is_windows()) {
    return extract_request_path(rewrite_custom_scheme_address(request_uri, web::app_scheme, use_https_scheme),
                                web::app_scheme);
  }
  return extract_request_path(request_uri, web::app_scheme);
}

namespace {

// Walks the components of a path by Windows rules, handing each to `visit`, without building a
// list: keys of very long request paths are made in one pass. Returns whether the path has a root.
template <class Visit>
bool for_each_windows_path_component(std::string_view path, Visit&& visit) {
  using Kind = WindowsPathComponent::Kind;
  const Prefix prefix = parse_prefix(path);
  const bool verbatim = prefix.kind == PrefixKind::verbatim;
  if (prefix.kind != PrefixKind::none) visit(WindowsPathComponent{Kind::prefix, path.substr(0, prefix.length)});

  std::size_t position = prefix.length;
  // Any separator right after the prefix is a written root, also behind a verbatim prefix.
  const bool physical_root = position < path.size() && is_any_separator(path[position]);
  // A share or device prefix has a root even with no separator after it; a drive or verbatim
  // prefix needs a written one.
  const bool implied_root = prefix.kind == PrefixKind::unc || prefix.kind == PrefixKind::device;
  if (physical_root || implied_root) visit(WindowsPathComponent{Kind::root, "\\"});
  // Only one separator is consumed here; any repeats produce empty names that the loop skips.
  if (physical_root) ++position;

  // "." is kept only as the very first component of a path without prefix and root.
  const bool may_start_with_current =
      prefix.kind == PrefixKind::none && !physical_root && path.substr(position).starts_with('.') &&
      (position + 1 == path.size() || is_separator(path[position + 1], verbatim));

  bool first = true;
  // The "<=" lets the last name be read even when it is empty; each pass steps over the name and
  // one separator, so "a//b" yields "a", "", "b".
  while (position <= path.size()) {
    const std::size_t length = name_length(path, position, verbatim);
    const std::string_view name = path.substr(position, length);
    if (name == ".") {
      if (first && may_start_with_current) visit(WindowsPathComponent{Kind::current, name});
    } else if (name == "..") {
      visit(WindowsPathComponent{Kind::parent, name});
    } else if (!name.empty()) {
      visit(WindowsPathComponent{Kind::normal, name});
    }
    first = false;
    position += length + 1;
  }
  // A verbatim, share or device prefix counts as rooted; a drive counts only with a written
  // separator, so "C:a" gives false.
  return physical_root || (prefix.kind != PrefixKind::none && prefix.kind != PrefixKind::disk);
}

}  // namespace

// The text of each component views into `path` (or the literal "\\"), so `path` must outlive the
// result.
WindowsPathComponents split_windows_path(std::string_view path) {
  WindowsPathComponents result;
  result.has_root = for_each_windows_path_component(
      path, [&result](const WindowsPathComponent& component) { result.components.push_back(component); });
  return result;
}

// For example, "C:x\..\y" has no root, so its body "C:x/../y/" gets a leading "/" and loses the
// trailing one, giving "/C:x/../y".
std::string normalize_asset_key(std::string_view path) {
  using Kind = WindowsPathComponent::Kind;
  std::string body;
  // The extra 2 bytes are room for a prepended root and a trailing "/".
  body.reserve(path.size() + 2);
  const bool has_root = for_each_windows_path_component(path, [&body](const WindowsPathComponent& component) {
    switch (component.kind) {
      case Kind::prefix: body.append(component.text); break;
      case Kind::root: body += '/'; break;
      case Kind::current: break;
      case Kind::parent: body.append("../"); break;
      case Kind::normal: body.append(component.text).append("/"); break;
    }
  });
  // A path without a root gets one in front of everything, its prefix included.
  std::string key = has_root ? std::move(body) : "/" + body;
  // A share prefix keeps its backslashes: "\\srv\sh" becomes "\\srv\sh/" and then "\\srv\sh".
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// For "docs" this gives "/docs", "/docs.html", "/docs/index.html" and "/index.html". For
// "index.html", the form extract_request_path gives an empty path, the first and last keys are the
// same.
std::array<std::string, 4> candidate_asset_keys(std::string_view path) {
  std::string with_html(path);
  with_html.append(".html");
  std::string with_index(path);
  with_index.append("/index.html");
  return {normalize_asset_key(path), normalize_asset_key(with_html), normalize_asset_key(with_index),
          normalize_asset_key("index.html")};
}

}  // namespace orvik::content
