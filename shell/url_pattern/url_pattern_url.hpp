#pragma once
// The WHATWG URL parser, as far as URL patterns need it: parsing absolute and relative URLs the
// way a browser does (special schemes, hosts with IPv4 and IPv6 forms, dot segments, Windows
// drive letters in file URLs, percent-encoding by component) and the state-override entry points
// that canonicalise a single component.
//
// Internationalised domain names: an ASCII domain is lowercased exactly as the standard does.
// For a domain with other code points the full IDNA mapping table is not carried; the domain is
// case-folded, its label separators and ignorable code points are mapped, and each label is
// Punycode-encoded. That matches the standard for lowercase, normalised names (the names a
// grant can sensibly hold).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/url_scheme.hpp"

namespace orvik::url_pattern::detail {

struct UrlRecord {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised: a domain, "[ipv6]", dotted IPv4 or opaque
  std::optional<std::uint16_t> port;
  bool has_opaque_path = false;
  std::string opaque_path;
  std::vector<std::string> path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  [[nodiscard]] bool is_special() const;
  [[nodiscard]] std::string serialize_path() const;
  [[nodiscard]] std::string href() const;
};

enum class UrlState {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

enum class PercentEncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo, Component };

[[nodiscard]] std::optional<UrlRecord> parse_url(std::string_view input,
                                                 const UrlRecord* base = nullptr);
// Runs the parser from `state_override` on an existing record, as the URL setters do. False when
// the parser reports failure.
[[nodiscard]] bool parse_url_component(std::string_view input, UrlRecord& url,
                                       UrlState state_override);

using web::default_port;
using web::is_special_scheme;
[[nodiscard]] std::string percent_encode(std::string_view utf8, PercentEncodeSet set);

// The host parser; returns the serialised host or nothing on failure.
[[nodiscard]] std::optional<std::string> parse_host(std::u32string_view input, bool is_opaque);

}  // namespace orvik::url_pattern::detail
