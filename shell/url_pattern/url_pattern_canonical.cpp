/*
 * Canonicalises URL components and returns the normalised text, or a Failure that names the
 * component and quotes the rejected input. Protocol, hostname, pathname, search and hash are run
 * through the URL parser, either inside a placeholder URL or by starting the parser in that
 * component's state. Username and password are percent-encoded with the userinfo set. Port and
 * IPv6 hostname are checked character by character here. Most of them return an empty string for
 * empty input without parsing.
 */
#include "url_pattern/url_pattern_canonical.hpp"

#include "url_pattern/url_pattern_unicode.hpp"
#include "url_pattern/url_pattern_url.hpp"

namespace orvik::url_pattern::detail {

Result<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // The scheme is completed into a whole URL so that the parser's scheme rules decide validity.
  // The returned value is the parsed scheme, not the input, so the parser's normalisation of the
  // scheme carries through.
  const auto url = parse_url(std::string(value) + "://dummy.test");
  if (!url) return Failure{"invalid protocol \"" + std::string(value) + "\""};
  return url->scheme;
}

Result<std::string> canonicalize_username(std::string_view value) {
  return percent_encode(value, PercentEncodeSet::Userinfo);
}

Result<std::string> canonicalize_password(std::string_view value) {
  return percent_encode(value, PercentEncodeSet::Userinfo);
}

// The whole text must be one host: a character that would end the host inside a URL (such as
// "/" or ":") makes it invalid here, as do tabs and newlines, which a URL parser would drop.
Result<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  auto host = parse_host(to_code_points(value), false);
  if (!host) return Failure{"invalid hostname \"" + std::string(value) + "\""};
  return std::move(*host);
}

// Only the character set is checked: hex digits, brackets and colons are accepted and lowercased,
// e.g. "[::AB]" gives "[::ab]". Any other character fails the whole value.
Result<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string out;
  for (char c : value) {
    const auto code = static_cast<unsigned char>(c);
    if (!is_ascii_hex_digit(code) && c != '[' && c != ']' && c != ':') {
      return Failure{"invalid IPv6 hostname \"" + std::string(value) + "\""};
    }
    out += static_cast<char>(ascii_lower(code));
  }
  return out;
}

Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  // The overflow check runs after each digit, so the number never passes 65535 by more than one
  // digit's worth. For example, "65536" fails on its last digit, and "0080" canonicalises to "80".
  std::uint32_t number = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return Failure{"invalid port \"" + std::string(value) + "\""};
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
    if (number > 65535) return Failure{"invalid port \"" + std::string(value) + "\""};
  }
  // A port equal to the protocol's default port becomes empty, e.g. "443" with protocol "https"
  // gives "". With no protocol the number is always kept.
  if (protocol && default_port(*protocol) == number) return std::string();
  return std::to_string(number);
}

Result<std::string> canonicalize_port_alone(std::string_view value) {
  return canonicalize_port(value, std::nullopt);
}

Result<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  const bool leading_slash = value.front() == '/';
  // A relative path gets a "/-" prepended so the path parser sees a leading segment, and exactly
  // those two characters are erased after serialising. For example, "a b" parses as "/-a%20b" and
  // comes back as "a%20b".
  const std::string modified = (leading_slash ? "" : "/-") + std::string(value);
  UrlRecord url;
  url.scheme = "https";
  url.host = "dummy.test";
  if (!parse_url_component(modified, url, UrlState::PathStart)) {
    return Failure{"invalid pathname \"" + std::string(value) + "\""};
  }
  std::string result = url.serialize_path();
  if (!leading_slash) result.erase(0, 2);
  return result;
}

Result<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  // The opaque-path flag and OpaquePath state make the text parse as a non-hierarchical path, so
  // there is no slash handling or dot-segment removal as in canonicalize_pathname.
  url.has_opaque_path = true;
  if (!parse_url_component(value, url, UrlState::OpaquePath)) {
    return Failure{"invalid pathname \"" + std::string(value) + "\""};
  }
  return url.serialize_path();
}

Result<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  // The query is made present as an empty string before parsing, and the encoded text is then read
  // back from it without any leading "?".
  url.query = "";
  if (!parse_url_component(value, url, UrlState::Query)) {
    return Failure{"invalid search \"" + std::string(value) + "\""};
  }
  return *url.query;
}

Result<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  // As with search, the fragment starts as an empty string, and the result is the encoded fragment
  // without "#".
  url.fragment = "";
  if (!parse_url_component(value, url, UrlState::Fragment)) {
    return Failure{"invalid hash \"" + std::string(value) + "\""};
  }
  return *url.fragment;
}

}  // namespace orvik::url_pattern::detail
