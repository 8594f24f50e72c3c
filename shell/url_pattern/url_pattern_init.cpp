/*
 * Produces the eight components of a pattern or URL from a UrlPatternInit. process_init starts
 * from the defaults and fills in, from the base URL, the components that come before the first
 * given one. It then applies each given component: for a URL each is canonicalised, and for a
 * pattern its text is kept as it is. Base URL text is escaped for patterns so that it is read
 * literally. A relative pathname is resolved against the base URL's directory.
 */
#include "url_pattern/url_pattern_init.hpp"

#include "support/try.hpp"
#include "url_pattern/url_pattern_canonical.hpp"
#include "url_pattern/url_pattern_parts.hpp"
#include "url_pattern/url_pattern_url.hpp"

namespace orvik::url_pattern::detail {
namespace {

// Escaping keeps pattern syntax in base URL text literal; for example, a base path "/a:b" becomes
// "/a\:b" instead of a named group.
std::string process_base_url_string(std::string_view input, InitType type) {
  if (type != InitType::Pattern) return std::string(input);
  return escape_pattern_string(input);
}

// For patterns, "\/" (an escaped slash) and "{/" (a group that opens with a slash) also count as
// absolute.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

Result<std::string> for_url(InitType type, std::string value,
                            Result<std::string> (*canonicalize)(std::string_view)) {
  if (type == InitType::Pattern) return value;
  return canonicalize(value);
}

}  // namespace

Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                    const UrlPatternInit& defaults) {
  UrlPatternInit result = defaults;
  result.base_url.reset();
  std::optional<UrlRecord> base;
  if (init.base_url) {
    base = parse_url(*init.base_url);
    if (!base) return Failure{"invalid base URL \"" + *init.base_url + "\""};
    const bool protocol = init.protocol.has_value();
    const bool hostname = protocol || init.hostname.has_value();
    const bool port = hostname || init.port.has_value();
    const bool pathname = port || init.pathname.has_value();
    const bool search = pathname || init.search.has_value();
    if (!protocol) result.protocol = process_base_url_string(base->scheme, type);
    // Userinfo is taken from the base only for URLs, and only when no protocol, hostname, port or
    // username (nor, for the password, a password) is given.
    if (type != InitType::Pattern && !protocol && !init.hostname && !init.port && !init.username) {
      result.username = process_base_url_string(base->username, type);
    }
    if (type != InitType::Pattern && !protocol && !init.hostname && !init.port && !init.username &&
        !init.password) {
      result.password = process_base_url_string(base->password, type);
    }
    if (!hostname) result.hostname = process_base_url_string(base->host.value_or(""), type);
    // The port is written as digits and is not escaped, since a number has no pattern syntax.
    if (!port) result.port = base->port ? std::to_string(*base->port) : std::string();
    if (!pathname) result.pathname = process_base_url_string(base->serialize_path(), type);
    if (!search) result.search = process_base_url_string(base->query.value_or(""), type);
    // The hash is taken only when the search is also taken and no hash is given.
    if (!search && !init.hash) result.hash = process_base_url_string(base->fragment.value_or(""), type);
  }
  if (init.protocol) {
    std::string value = *init.protocol;
    // A trailing ":" is dropped, so "https:" and "https" give the same protocol.
    if (value.ends_with(':')) value.pop_back();
    auto processed = ORVIK_TRY(for_url(type, std::move(value), canonicalize_protocol));
    result.protocol = std::move(processed);
  }
  if (init.username) {
    auto processed = ORVIK_TRY(for_url(type, *init.username, canonicalize_username));
    result.username = std::move(processed);
  }
  if (init.password) {
    auto processed = ORVIK_TRY(for_url(type, *init.password, canonicalize_password));
    result.password = std::move(processed);
  }
  if (init.hostname) {
    auto processed = ORVIK_TRY(for_url(type, *init.hostname, canonicalize_hostname));
    result.hostname = std::move(processed);
  }
  // The protocol is read after the base fill and the given protocol, so the port's default and the
  // choice of path canonicaliser use the final value.
  const std::string protocol_value = result.protocol.value_or("");
  if (init.port) {
    if (type == InitType::Pattern) {
      result.port = *init.port;
    } else {
      auto processed = ORVIK_TRY(canonicalize_port(*init.port, protocol_value));
      result.port = std::move(processed);
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative pathname is joined to the base path up to and including its last "/". For
    // example, "b/c" with base path "/dir/page" gives "/dir/b/c". A base path without "/" leaves
    // it unchanged.
    if (base && !base->has_opaque_path && !is_absolute_pathname(pathname, type)) {
      const std::string base_path = process_base_url_string(base->serialize_path(), type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (type == InitType::Pattern) {
      result.pathname = std::move(pathname);
    } else {
      // An empty protocol is treated as special, so the path is canonicalised as hierarchical and
      // not as opaque.
      const bool special = is_special_scheme(protocol_value) || protocol_value.empty();
      auto processed = ORVIK_TRY(special ? canonicalize_pathname(pathname) : canonicalize_opaque_pathname(pathname));
      result.pathname = std::move(processed);
    }
  }
  if (init.search) {
    std::string value = *init.search;
    // A leading "?" (and "#" for the hash below) is removed once, so "?q=1" and "q=1" give the
    // same value.
    if (value.starts_with('?')) value.erase(0, 1);
    auto processed = ORVIK_TRY(for_url(type, std::move(value), canonicalize_search));
    result.search = std::move(processed);
  }
  if (init.hash) {
    std::string value = *init.hash;
    if (value.starts_with('#')) value.erase(0, 1);
    auto processed = ORVIK_TRY(for_url(type, std::move(value), canonicalize_hash));
    result.hash = std::move(processed);
  }
  return result;
}

}  // namespace orvik::url_pattern::detail
