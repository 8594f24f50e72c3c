/*
 * Compiles URL patterns into eight per-component matchers and matches URLs against them. Compiling
 * turns a constructor string or a UrlPatternInit into processed component strings, sets any
 * missing one to the wildcard "*", and compiles each with its own canonicalizing encoder and
 * options. The pathname comes after the protocol because the compiled protocol decides how it is
 * handled. Matching turns a URL, or an init, into eight component strings and runs each through
 * its matcher from protocol to hash, stopping at the first failure. The accessors and
 * has_regexp_groups read back what compiling stored.
 */
#include "url_pattern/url_pattern.hpp"

#include "support/try.hpp"
#include "url_pattern/url_pattern_canonical.hpp"
#include "url_pattern/url_pattern_component.hpp"
#include "url_pattern/url_pattern_init.hpp"
#include "url_pattern/url_pattern_url.hpp"

namespace orvik::url_pattern {

using namespace detail;

struct UrlPattern::Compiled {
  Component protocol;
  Component username;
  Component password;
  Component hostname;
  Component port;
  Component pathname;
  Component search;
  Component hash;
};

namespace {

bool hostname_pattern_is_ipv6(std::string_view pattern) {
  if (pattern.size() < 2) return false;
  // IPv6 literal hostnames start with "[". The other two forms accept that bracket when it opens
  // inside a group, "{[", or is escaped, "\[". "[::1]" and "{[::1]}" select the IPv6
  // canonicalizer; a one-character pattern, even "[", never does.
  return pattern[0] == '[' || ((pattern[0] == '{' || pattern[0] == '\\') && pattern[1] == '[');
}

struct Components {
  std::string protocol, username, password, hostname, port, pathname, search, hash;
};

std::optional<UrlPatternResult> match_components(const UrlPattern::Compiled& compiled,
                                                 const Components& input) {
  UrlPatternResult result;
  const std::pair<const Component*, const std::string*> inputs[] = {
      {&compiled.protocol, &input.protocol}, {&compiled.username, &input.username},
      {&compiled.password, &input.password}, {&compiled.hostname, &input.hostname},
      {&compiled.port, &input.port},         {&compiled.pathname, &input.pathname},
      {&compiled.search, &input.search},     {&compiled.hash, &input.hash}};
  UrlPatternComponentResult* outputs[] = {&result.protocol, &result.username, &result.password,
                                          &result.hostname, &result.port,     &result.pathname,
                                          &result.search,   &result.hash};
  // Both arrays list the components in the same order, so index i pairs a matcher with its input
  // and its result slot. The first mismatch drops the partly filled result.
  for (std::size_t i = 0; i < 8; ++i) {
    auto matched = match_component(*inputs[i].first, *inputs[i].second);
    if (!matched) return std::nullopt;
    *outputs[i] = std::move(*matched);
  }
  return result;
}

}  // namespace

Result<UrlPattern> UrlPattern::compile(std::string_view pattern, std::optional<std::string_view> base_url,
                                       UrlPatternOptions options) {
  auto init = ORVIK_TRY(parse_constructor_string(pattern));
  // A parsed init with no protocol is refused unless a base URL is given; that base URL then joins
  // the init for processing.
  if (!base_url && !init.protocol) {
    return Failure{"a relative URL pattern needs a base URL"};
  }
  if (base_url) init.base_url = std::string(*base_url);
  return compile(init, options);
}

Result<UrlPattern> UrlPattern::compile(const UrlPatternInit& init, UrlPatternOptions options) {
  auto processed = ORVIK_TRY(process_init(init, InitType::Pattern, {}));
  UrlPatternInit& p = processed;
  for (auto* member : {&p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname,
                       &p.search, &p.hash}) {
    // A component still unset after processing matches anything, because it becomes the wildcard
    // "*".
    if (!*member) *member = "*";
  }
  // The port pattern is cleared when it equals the special scheme's default port as a string:
  // "443" with https is cleared, but "0443" is not.
  if (is_special_scheme(*p.protocol) && default_port(*p.protocol) &&
      *p.port == std::to_string(*default_port(*p.protocol))) {
    p.port = "";
  }
  auto compiled = std::make_shared<Compiled>();
  struct Step {
    Component* target;
    const std::string* input;
    EncodingCallback encode;
    PatternOptions options;
  };
  PatternOptions case_options = default_options();
  // ignore_case reaches only the options of pathname, search and hash. Protocol, username,
  // password, hostname and port compile with fixed options whatever the caller asks for.
  case_options.ignore_case = options.ignore_case;
  const Step early_steps[] = {
      {&compiled->protocol, &*p.protocol, canonicalize_protocol, default_options()},
      {&compiled->username, &*p.username, canonicalize_username, default_options()},
      {&compiled->password, &*p.password, canonicalize_password, default_options()},
      {&compiled->hostname, &*p.hostname,
       hostname_pattern_is_ipv6(*p.hostname) ? canonicalize_ipv6_hostname : canonicalize_hostname,
       hostname_options()},
      {&compiled->port, &*p.port, canonicalize_port_alone, default_options()}};
  for (const Step& step : early_steps) {
    auto component = ORVIK_TRY(compile_component(*step.input, step.encode, step.options));
    *step.target = std::move(component);
  }
  PatternOptions path_options = pathname_options();
  path_options.ignore_case = options.ignore_case;
  // This reads the compiled protocol matcher, so it needs the early steps to have run first. It
  // selects both the encoder and the options for the pathname.
  const bool special = matches_special_scheme(compiled->protocol);
  const Step late_steps[] = {
      {&compiled->pathname, &*p.pathname, special ? canonicalize_pathname : canonicalize_opaque_pathname,
       special ? path_options : case_options},
      {&compiled->search, &*p.search, canonicalize_search, case_options},
      {&compiled->hash, &*p.hash, canonicalize_hash, case_options}};
  for (const Step& step : late_steps) {
    // The first compile failure returns its error; no pattern is built from only part of the
    // components.
    auto component = ORVIK_TRY(compile_component(*step.input, step.encode, step.options));
    *step.target = std::move(component);
  }
  return UrlPattern(std::move(compiled));
}

std::optional<UrlPatternResult> UrlPattern::exec(std::string_view url,
                                                 std::optional<std::string_view> base_url) const {
  std::optional<UrlRecord> base;
  if (base_url) {
    base = parse_url(*base_url);
    // An unparsable base URL gives no match rather than an error, and so does an unparsable URL.
    if (!base) return std::nullopt;
  }
  const auto parsed = parse_url(url, base ? &*base : nullptr);
  if (!parsed) return std::nullopt;
  // Absent parts become empty strings: a URL with no port gives "" for port and one with no query
  // gives "" for search, so the matchers treat them like explicitly empty parts.
  Components input{parsed->scheme,
                   parsed->username,
                   parsed->password,
                   parsed->host.value_or(""),
                   parsed->port ? std::to_string(*parsed->port) : std::string(),
                   parsed->serialize_path(),
                   parsed->query.value_or(""),
                   parsed->fragment.value_or("")};
  return match_components(*compiled_, input);
}

std::optional<UrlPatternResult> UrlPattern::exec(const UrlPatternInit& input) const {
  // Every default component is set to the empty string. The processed init below is read component
  // by component with no check for absence.
  UrlPatternInit empty;
  for (auto* member : {&empty.protocol, &empty.username, &empty.password, &empty.hostname,
                       &empty.port, &empty.pathname, &empty.search, &empty.hash}) {
    *member = "";
  }
  auto processed = process_init(input, InitType::Url, empty);
  if (!processed) return std::nullopt;
  Components components{*processed->protocol, *processed->username, *processed->password,
                        *processed->hostname, *processed->port,     *processed->pathname,
                        *processed->search,   *processed->hash};
  return match_components(*compiled_, components);
}

bool UrlPattern::test(std::string_view url, std::optional<std::string_view> base_url) const {
  return exec(url, base_url).has_value();
}

bool UrlPattern::test(const UrlPatternInit& input) const { return exec(input).has_value(); }

// Each accessor returns the pattern_string stored in its component when the pattern was compiled.
const std::string& UrlPattern::protocol() const { return compiled_->protocol.pattern_string; }
const std::string& UrlPattern::username() const { return compiled_->username.pattern_string; }
const std::string& UrlPattern::password() const { return compiled_->password.pattern_string; }
const std::string& UrlPattern::hostname() const { return compiled_->hostname.pattern_string; }
const std::string& UrlPattern::port() const { return compiled_->port.pattern_string; }
const std::string& UrlPattern::pathname() const { return compiled_->pathname.pattern_string; }
const std::string& UrlPattern::search() const { return compiled_->search.pattern_string; }
const std::string& UrlPattern::hash() const { return compiled_->hash.pattern_string; }

bool UrlPattern::has_regexp_groups() const {
  const Compiled& c = *compiled_;
  for (const Component* component : {&c.protocol, &c.username, &c.password, &c.hostname, &c.port,
                                     &c.pathname, &c.search, &c.hash}) {
    // True as soon as any one of the eight compiled components reports regexp groups.
    if (component->has_regexp_groups) return true;
  }
  return false;
}

}  // namespace orvik::url_pattern
