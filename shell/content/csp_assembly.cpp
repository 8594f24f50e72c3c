/*
 * Builds one response's HTML page and Content-Security-Policy header value from a configured
 * policy. SplitPolicy parses a policy text into ordered directives once, and each assemble_csp
 * call works on a copy of them. Each call replaces the script nonce placeholders, then the style
 * ones, with fresh decimal nonces drawn through the RandomFill. It then adds 'self', one nonce
 * source per replacement and the page's hash sources to script-src and style-src. A directive's
 * sources are either a token list or a single text; editing keeps whichever form it has, and
 * header_text joins the directives back as "name sources; name sources".
 */
#include "content/csp_assembly.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

namespace orvik::content {

namespace {

using config::CspSources;

// Directives in the order of their first appearance; names are unique. A policy has about ten
// directives, so a linear search beats any map here.
using DirectiveList = SplitPolicy::Directives;

// The same five characters serve both trim and the token scan of inline source text.
constexpr std::string_view ascii_whitespace = " \t\n\f\r";
constexpr std::string_view self_source = "'self'";

// Returns a pointer into the vector, so it stays valid only until the next emplace_back on the
// same list.
CspSources* find_directive(DirectiveList& directives, std::string_view name) {
  for (auto& [directive, sources] : directives) {
    if (directive == name) return &sources;
  }
  return nullptr;
}

// For example, "img-src a; img-src b" leaves a single img-src entry, with source b, in the first
// entry's position.
void put_directive(DirectiveList& directives, std::string name, CspSources sources) {
  if (CspSources* existing = find_directive(directives, name)) {
    *existing = std::move(sources);  // a later occurrence wins but keeps the first one's place
  } else {
    directives.emplace_back(std::move(name), std::move(sources));
  }
}

// For example, " \tdefault-src 'self' \r" becomes "default-src 'self'"; text made only of white
// space gives an empty view.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(ascii_whitespace);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(ascii_whitespace);
  return text.substr(first, last - first + 1);
}

// Splits at every single space, so that consecutive spaces yield empty tokens; writing the
// tokens back joined by single spaces gives the same text.
std::vector<std::string> split_at_spaces(std::string_view text) {
  // Always returns at least one token: text without a space yields itself, so the caller's
  // tokens.front() is never empty-vector access.
  std::vector<std::string> tokens;
  for (;;) {
    const auto space = text.find(' ');
    tokens.emplace_back(text.substr(0, space));
    if (space == std::string_view::npos) return tokens;
    text.remove_prefix(space + 1);
  }
}

// For example, "default-src 'self';; img-src *;" gives two directives, default-src with ['self']
// and img-src with [*]; the first token of each piece is the name and the rest stay as a list.
DirectiveList parse_policy_text(std::string_view text) {
  DirectiveList directives;
  for (;;) {
    const auto separator = text.find(';');
    // An empty piece (";;" or a trailing ";") names no directive and is dropped, as a browser
    // does when it parses the header.
    if (const std::string_view piece = trim(text.substr(0, separator)); !piece.empty()) {
      std::vector<std::string> tokens = split_at_spaces(piece);
      std::string name = std::move(tokens.front());
      tokens.erase(tokens.begin());
      put_directive(directives, std::move(name), CspSources(std::move(tokens)));
    }
    if (separator == std::string_view::npos) return directives;
    text.remove_prefix(separator + 1);
  }
}

// A CspExemptAll exemption covers every directive, and a name list covers only exact,
// case-sensitive matches; any other alternative exempts nothing.
bool is_exempt(const config::CspModificationExemption& exemption, std::string_view directive) {
  if (std::holds_alternative<config::CspExemptAll>(exemption)) return true;
  if (const auto* names = std::get_if<std::vector<std::string>>(&exemption)) {
    return std::find(names->begin(), names->end(), directive) != names->end();
  }
  return false;
}

// Walks the whitespace-separated tokens of a source text and compares each whole token, so
// "'self'x" does not count as 'self'.
bool inline_text_has_token(std::string_view text, std::string_view token) {
  while (!text.empty()) {
    const auto start = text.find_first_not_of(ascii_whitespace);
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    const auto end = text.find_first_of(ascii_whitespace);
    if (text.substr(0, end) == token) return true;
    if (end == std::string_view::npos) return false;
    text.remove_prefix(end);
  }
  return false;
}

// A list is searched for an exact element, while a text is scanned token by token.
bool has_self(const CspSources& sources) {
  if (const auto* list = std::get_if<std::vector<std::string>>(&sources)) {
    return std::find(list->begin(), list->end(), self_source) != list->end();
  }
  return inline_text_has_token(std::get<std::string>(sources), self_source);
}

// Appends in the form the sources already have: a list gains an element, while a text gains a
// space and the source.
void add_source(CspSources& sources, std::string source) {
  if (auto* list = std::get_if<std::vector<std::string>>(&sources)) {
    list->push_back(std::move(source));
  } else {
    auto& text = std::get<std::string>(sources);
    text += ' ';
    text += source;
  }
}

// For example, random bytes 01 00 00 00 00 00 00 00 give the value 1, because byte 0 ends up
// lowest.
std::uint64_t draw_nonce(const RandomFill& random) {
  std::array<std::uint8_t, 8> bytes{};
  random(bytes);
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];  // little-endian
  return value;
}

// Twenty characters hold the largest 64-bit value, 18446744073709551615, so to_chars has room for
// any value.
std::string decimal(std::uint64_t value) {
  std::array<char, 20> digits{};
  const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  return std::string(digits.data(), end);
}

// Replaces every occurrence of the placeholder by a fresh nonce, in document order.
std::vector<std::string> insert_nonces(std::string& html, std::string_view placeholder, const RandomFill& random) {
  // The page is rebuilt only when at least one placeholder was found; otherwise the HTML is left
  // untouched and no random bytes are drawn.
  std::vector<std::string> nonces;
  std::string rewritten;
  std::size_t copied = 0;
  // The search resumes after the replaced placeholder in the original text, so a nonce is never
  // searched for the placeholder.
  for (auto found = html.find(placeholder); found != std::string::npos; found = html.find(placeholder, copied)) {
    nonces.push_back(decimal(draw_nonce(random)));
    rewritten.append(html, copied, found - copied);
    rewritten += nonces.back();
    copied = found + placeholder.size();
  }
  if (nonces.empty()) return nonces;
  rewritten.append(html, copied);
  html = std::move(rewritten);
  return nonces;
}

void admit_inline_code(std::string& html, DirectiveList& directives, std::string_view placeholder,
                       std::string_view directive, const std::vector<std::string_view>& hashes,
                       const RandomFill& random) {
  const std::vector<std::string> nonces = insert_nonces(html, placeholder, random);
  // With no nonce and no hash, the directive stays as configured, and it is not created when
  // missing.
  if (nonces.empty() && hashes.empty()) return;

  CspSources* sources = find_directive(directives, directive);
  // A directive missing from the policy is appended at the end, starting from an empty list.
  if (sources == nullptr) {
    directives.emplace_back(std::string(directive), CspSources(std::vector<std::string>{}));
    sources = &directives.back().second;
  }
  // 'self' is added at most once: it comes first among the added sources and only when the
  // directive lacks it.
  if (!has_self(*sources)) add_source(*sources, std::string(self_source));
  for (const std::string& nonce : nonces) add_source(*sources, "'nonce-" + nonce + "'");
  for (std::string_view hash : hashes) add_source(*sources, std::string(hash));
}

// For example, [("default-src", ['self']), ("img-src", "* data:")] becomes "default-src 'self';
// img-src * data:".
std::string header_text(const DirectiveList& directives) {
  std::string header;
  for (const auto& [name, sources] : directives) {
    if (!header.empty()) header += "; ";
    header += name;
    header += ' ';
    if (const auto* list = std::get_if<std::vector<std::string>>(&sources)) {
      for (std::size_t i = 0; i < list->size(); ++i) {
        if (i != 0) header += ' ';
        header += (*list)[i];
      }
    } else {
      header += std::get<std::string>(sources);
    }
  }
  return header;
}

}  // namespace

// A text policy is parsed and merged by name; a directive map is copied pair by pair in its
// iteration order.
SplitPolicy::SplitPolicy(const config::ContentSecurityPolicy& policy) {
  if (const auto* text = std::get_if<std::string>(&policy)) {
    directives_ = parse_policy_text(*text);
  } else {
    const auto& map = std::get<config::CspDirectiveMap>(policy);
    directives_.assign(map.begin(), map.end());
  }
}

AssembledPage assemble_csp(std::string html, std::span<const PolicyHash> hashes,
                           const config::ContentSecurityPolicy& policy,
                           const config::CspModificationExemption& exemption, const RandomFill& random) {
  return assemble_csp(std::move(html), hashes, SplitPolicy(policy), exemption, random);
}

AssembledPage assemble_csp(std::string html, std::span<const PolicyHash> hashes, const SplitPolicy& policy,
                           const config::CspModificationExemption& exemption, const RandomFill& random) {
  // The copy leaves the shared SplitPolicy unchanged, so every response starts from the configured
  // directives.
  DirectiveList directives = policy.directives();

  // Any hash whose kind is not script goes to style.
  std::vector<std::string_view> script_hashes;
  std::vector<std::string_view> style_hashes;
  for (const PolicyHash& hash : hashes) {
    (hash.kind == PolicyHash::Kind::script ? script_hashes : style_hashes).push_back(hash.source);
  }

  // Script before style: this order decides which random numbers each kind of nonce gets.
  if (!is_exempt(exemption, "script-src")) {
    admit_inline_code(html, directives, script_nonce_placeholder, "script-src", script_hashes, random);
  }
  // An exempt directive keeps its configured sources, and its placeholders stay in the HTML as
  // they are.
  if (!is_exempt(exemption, "style-src")) {
    admit_inline_code(html, directives, style_nonce_placeholder, "style-src", style_hashes, random);
  }

  return AssembledPage{std::move(html), header_text(directives)};
}

}  // namespace orvik::content
