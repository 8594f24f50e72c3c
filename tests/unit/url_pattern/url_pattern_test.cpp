// URL patterns: the WPT URL Pattern data set, the WHATWG URL parser behind the canonicalisation
// (WPT URL data set), the regular expression engine, and the uses a grant makes of a pattern.

#include "url_pattern/url_pattern.hpp"

#include <chrono>
#include <iostream>
#include <map>
#include <sstream>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "url_pattern/url_pattern_regex.hpp"
#include "url_pattern/url_pattern_unicode.hpp"
#include "url_pattern/url_pattern_url.hpp"
#include "unit/support/conformance_data.hpp"

namespace orvik::url_pattern {
namespace {

namespace json = boost::json;
using detail::parse_url;
using detail::Regex;
using detail::to_code_points;

// ---- The WPT URL Pattern data set ----------------------------------------------------------

constexpr const char* kComponents[] = {"protocol", "username", "password", "hostname",
                                       "port",     "pathname", "search",   "hash"};

// Copies each string member of a case's init object into the matching optional field. Absent or
// non-string members stay unset, so compile sees them as not given. The data set's key baseURL
// fills base_url.
UrlPatternInit to_init(const json::object& object) {
  UrlPatternInit init;
  auto take = [&](const char* key, std::optional<std::string>& member) {
    if (const auto* value = object.if_contains(key); value != nullptr && value->is_string()) {
      member = std::string(value->as_string());
    }
  };
  take("protocol", init.protocol);
  take("username", init.username);
  take("password", init.password);
  take("hostname", init.hostname);
  take("port", init.port);
  take("pathname", init.pathname);
  take("search", init.search);
  take("hash", init.hash);
  take("baseURL", init.base_url);
  return init;
}

// Reads a compiled pattern's component string by name. Any name other than the first seven falls
// through to hash, so only the names in kComponents should be passed.
const std::string& pattern_component(const UrlPattern& pattern, std::string_view name) {
  if (name == "protocol") return pattern.protocol();
  if (name == "username") return pattern.username();
  if (name == "password") return pattern.password();
  if (name == "hostname") return pattern.hostname();
  if (name == "port") return pattern.port();
  if (name == "pathname") return pattern.pathname();
  if (name == "search") return pattern.search();
  return pattern.hash();
}

// The same lookup on an exec() result. The reference stays valid only as long as result does.
const UrlPatternComponentResult& result_component(const UrlPatternResult& result, std::string_view name) {
  if (name == "protocol") return result.protocol;
  if (name == "username") return result.username;
  if (name == "password") return result.password;
  if (name == "hostname") return result.hostname;
  if (name == "port") return result.port;
  if (name == "pathname") return result.pathname;
  if (name == "search") return result.search;
  return result.hash;
}

// What a URL object's getter gives for a component, without its separator.
std::string url_component(const detail::UrlRecord& url, std::string_view name) {
  if (name == "protocol") return url.scheme;
  if (name == "hostname") return url.host.value_or("");
  // No port gives an empty string; otherwise the port is written as decimal text.
  if (name == "port") return url.port ? std::to_string(*url.port) : "";
  if (name == "pathname") return url.serialize_path();
  if (name == "search") return url.query.value_or("");
  if (name == "hash") return url.fragment.value_or("");
  return "";
}

// True only when list is a JSON array that holds name as one of its strings. A null pointer or a
// non-array gives false, so callers can pass if_contains results directly.
bool contains_string(const json::value* list, std::string_view name) {
  if (list == nullptr || !list->is_array()) return false;
  for (const auto& item : list->as_array()) {
    if (item.is_string() && item.as_string() == name) return true;
  }
  return false;
}

// The expected pattern string of a component when the case does not give it: the pattern's own
// text, a wildcard after an earlier explicit component, the base URL's value, or a wildcard.
std::string default_expected_component(const json::object& entry, const json::array& pattern,
                                       std::string_view name) {
  // Lists, for each component, the components before it in URL order. If the first argument names
  // any of them but not this one, the expected value is the wildcard. Username and password have
  // empty lists, so they never take that path.
  static const std::map<std::string_view, std::vector<std::string_view>> earlier = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}}};
  // A component the case lists as exactly empty expects the empty string before any other rule
  // applies.
  if (contains_string(entry.if_contains("exactly_empty_components"), name)) return "";
  // Only an object first argument is a component-wise init. A string pattern leaves first null and
  // goes straight to the base URL rules.
  const json::object* first = !pattern.empty() && pattern[0].is_object() ? &pattern[0].as_object() : nullptr;
  // An empty string value does not count as given and falls through to the later rules.
  if (first != nullptr) {
    if (const auto* value = first->if_contains(name); value != nullptr && value->is_string() &&
                                                      !value->as_string().empty()) {
      return std::string(value->as_string());
    }
    // Example: for an init holding only pathname, search and hash expect "*" here. Protocol,
    // hostname and port go on to the base URL instead.
    for (std::string_view before : earlier.at(name)) {
      if (first->contains(before)) return "*";
    }
  }
  std::optional<std::string> base_text;
  // A non-empty baseURL inside the init takes precedence over a base URL string given as the
  // second argument.
  if (first != nullptr && first->contains("baseURL") && !first->at("baseURL").as_string().empty()) {
    base_text = std::string(first->at("baseURL").as_string());
  } else if (pattern.size() > 1 && pattern[1].is_string()) {
    base_text = std::string(pattern[1].as_string());
  }
  // Username and password are never taken from the base URL. A base that does not parse also
  // leaves the wildcard.
  if (base_text && name != "username" && name != "password") {
    const auto base = parse_url(*base_text);
    if (base) return url_component(*base, name);
  }
  return "*";
}

// skipped marks a case this interface cannot express. problems collects every mismatch, so one
// case can report several.
struct CaseOutcome {
  bool skipped = false;
  std::vector<std::string> problems;
};

// Runs one data-set case in three stages. It compiles the pattern from the case's arguments,
// compares all eight component strings, then runs exec() and test() on the inputs and compares
// matched inputs and groups. It returns early at any stage whose result makes the later stages
// meaningless.
CaseOutcome run_pattern_case(const json::object& entry) {
  CaseOutcome outcome;
  const json::array& pattern_args = entry.at("pattern").as_array();
  // A string expected_obj is the data set's marker that construction must fail.
  const bool expect_construction_error =
      entry.contains("expected_obj") && entry.at("expected_obj").is_string();

  // JavaScript's overloads: (input, baseURL, options) or (input, options). Argument lists that
  // only the bindings reject (options before a base URL, a base URL beside a component-wise
  // pattern) have no counterpart in this interface.
  if ((pattern_args.size() == 3 && !pattern_args[1].is_string()) ||
      (pattern_args.size() >= 2 && pattern_args[0].is_object() && pattern_args[1].is_string())) {
    outcome.skipped = true;
    return outcome;
  }
  UrlPatternOptions options;
  std::optional<std::string> base_url;
  // Each later argument is read by type: a string is the base URL and an object is the options, of
  // which only ignoreCase is read. A later argument of the same kind overrides an earlier one.
  for (std::size_t i = 1; i < pattern_args.size(); ++i) {
    if (pattern_args[i].is_string()) base_url = std::string(pattern_args[i].as_string());
    if (pattern_args[i].is_object()) {
      if (const auto* flag = pattern_args[i].as_object().if_contains("ignoreCase")) {
        options.ignore_case = flag->as_bool();
      }
    }
  }
  // Starts as a failure so that each branch below replaces it. An empty argument list compiles an
  // empty init.
  Result<UrlPattern> compiled = Failure{"no pattern"};
  if (pattern_args.empty()) {
    compiled = UrlPattern::compile(UrlPatternInit{}, options);
  } else if (pattern_args[0].is_string()) {
    // The base URL goes only with a string pattern; the skip above has ruled out a base beside an
    // init.
    compiled = UrlPattern::compile(std::string(pattern_args[0].as_string()),
                                   base_url ? std::optional<std::string_view>(*base_url) : std::nullopt,
                                   options);
  } else {
    compiled = UrlPattern::compile(to_init(pattern_args[0].as_object()), options);
  }
  // When an error is expected, nothing else is checked, whether or not it occurred.
  if (expect_construction_error) {
    if (compiled) outcome.problems.push_back("compiled, expected an error");
    return outcome;
  }
  if (!compiled) {
    outcome.problems.push_back("compile failed: " + compiled.error());
    return outcome;
  }
  const UrlPattern& pattern = *compiled;
  const json::object* expected_obj =
      entry.contains("expected_obj") ? &entry.at("expected_obj").as_object() : nullptr;
  // Each component takes its expected string from expected_obj when listed there, otherwise from
  // default_expected_component.
  for (const char* name : kComponents) {
    std::string expected;
    if (expected_obj != nullptr && expected_obj->contains(name)) {
      expected = std::string(expected_obj->at(name).as_string());
    } else {
      expected = default_expected_component(entry, pattern_args, name);
    }
    if (pattern_component(pattern, name) != expected) {
      outcome.problems.push_back(std::string("pattern ") + name + " is \"" +
                                 pattern_component(pattern, name) + "\", expected \"" + expected + "\"");
    }
  }

  // An absent inputs key gives an empty array, and the code below treats that as an empty init
  // input.
  const json::array inputs = entry.contains("inputs") ? entry.at("inputs").as_array() : json::array{};
  // An absent expected_match becomes a null value, which is read below as no match expected.
  const json::value& expected_match = entry.contains("expected_match") ? entry.at("expected_match") : json::value();
  // The skip is counted here, after construction and the component strings have already passed.
  if (expected_match.is_string()) {  // "error": a base URL beside a component-wise input
    outcome.skipped = true;
    return outcome;
  }
  std::optional<UrlPatternResult> result;
  bool tested = false;
  // With no inputs both calls get an empty init. A string input may carry a base URL as its second
  // entry. An object input is converted with to_init.
  if (inputs.empty()) {
    result = pattern.exec(UrlPatternInit{});
    tested = pattern.test(UrlPatternInit{});
  } else if (inputs[0].is_string()) {
    std::optional<std::string> input_base;
    if (inputs.size() > 1) input_base = std::string(inputs[1].as_string());
    const std::string url(inputs[0].as_string());
    const auto base_view = input_base ? std::optional<std::string_view>(*input_base) : std::nullopt;
    result = pattern.exec(url, base_view);
    tested = pattern.test(url, base_view);
  } else {
    const UrlPatternInit init = to_init(inputs[0].as_object());
    result = pattern.exec(init);
    tested = pattern.test(init);
  }
  // Any object means a match is expected, and null means none. test() and exec() are checked
  // separately so that either one disagreeing is reported.
  const bool should_match = expected_match.is_object();
  if (tested != should_match) {
    outcome.problems.push_back(std::string("test() gave ") + (tested ? "true" : "false"));
  }
  // If exec() disagrees about matching, there is nothing to compare component by component, so the
  // case ends here.
  if (result.has_value() != should_match) {
    outcome.problems.push_back(std::string("exec() ") + (result ? "matched" : "did not match"));
    return outcome;
  }
  if (!result) return outcome;
  const json::object& match = expected_match.as_object();
  for (const char* name : kComponents) {
    std::string expected_input;
    std::map<std::string, std::optional<std::string>> expected_groups;
    // A component missing from the expected match expects an empty input. Unless it is listed as
    // exactly empty, it also expects a single group named "0" holding the empty string.
    if (const auto* component = match.if_contains(name)) {
      expected_input = std::string(component->at("input").as_string());
      for (const auto& [key, value] : component->at("groups").as_object()) {
        expected_groups[std::string(key)] =
            value.is_null() ? std::nullopt : std::optional<std::string>(std::string(value.as_string()));
      }
    } else if (!contains_string(entry.if_contains("exactly_empty_components"), name)) {
      expected_groups["0"] = "";
    }
    const UrlPatternComponentResult& actual = result_component(*result, name);
    // Copying into a map makes the comparison ignore the order of the groups.
    std::map<std::string, std::optional<std::string>> actual_groups(actual.groups.begin(), actual.groups.end());
    if (actual.input != expected_input) {
      outcome.problems.push_back(std::string("exec ") + name + " input \"" + actual.input +
                                 "\", expected \"" + expected_input + "\"");
    }
    if (actual_groups != expected_groups) {
      outcome.problems.push_back(std::string("exec ") + name + " groups differ");
    }
  }
  return outcome;
}

// Runs every object entry of the data set and reports each failing case with its JSON and all its
// problems. It then prints the counts. The skip count is pinned at 3, so a new kind of skipped
// case fails the test.
TEST(UrlPatternConformance, WptUrlPatternTestData) {
  const json::value data = test::load_conformance_json("wpt-urlpattern/urlpatterntestdata.json");
  ASSERT_TRUE(data.is_array());
  int passed = 0;
  int failed = 0;
  int skipped = 0;
  for (const json::value& item : data.as_array()) {
    if (!item.is_object()) continue;
    const CaseOutcome outcome = run_pattern_case(item.as_object());
    if (outcome.skipped) {
      ++skipped;
    } else if (outcome.problems.empty()) {
      ++passed;
    } else {
      ++failed;
      std::ostringstream message;
      message << json::serialize(item) << "\n";
      for (const auto& problem : outcome.problems) message << "  " << problem << "\n";
      ADD_FAILURE() << message.str();
    }
  }
  std::cout << "WPT URL pattern data: " << passed << " of " << (passed + failed + skipped)
            << " cases pass, " << skipped
            << " skipped (argument lists only JavaScript's overloads reject)\n";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(skipped, 3);
}


// ---- The WHATWG URL parser behind the canonicalisation: the WPT URL data set ---------------

TEST(UrlPatternConformance, WptUrlTestDataForTheUrlParser) {
  // Each case parses input against an optional base URL.
  const json::value data = test::load_conformance_json("wpt-url/urltestdata.json");
  ASSERT_TRUE(data.is_array());
  int passed = 0;
  int failed = 0;
  for (const json::value& item : data.as_array()) {
    if (!item.is_object()) continue;
    const json::object& entry = item.as_object();
    const std::string input(entry.at("input").as_string());
    std::optional<detail::UrlRecord> base;
    if (entry.at("base").is_string()) {
      base = parse_url(std::string(entry.at("base").as_string()));
    }
    const bool expect_failure = entry.contains("failure");
    std::optional<detail::UrlRecord> parsed;
    // A base string that fails to parse leaves parsed empty, which then passes only if the case
    // expects failure.
    if (!entry.at("base").is_string() || base) parsed = parse_url(input, base ? &*base : nullptr);
    std::string problem;
    if (expect_failure) {
      if (parsed) problem = "parsed as " + parsed->href() + ", expected failure";
    } else if (!parsed) {
      problem = "failed, expected " + std::string(entry.at("href").as_string());
    } else {
      const auto& url = *parsed;
      // The data set's getters prefix search and hash with their separator only when non-empty,
      // and protocol always ends in a colon. The record's fields are rebuilt in that form before
      // comparing.
      const std::string port = url.port ? std::to_string(*url.port) : "";
      const std::string search = url.query && !url.query->empty() ? "?" + *url.query : "";
      const std::string hash = url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
      const std::pair<const char*, std::string> fields[] = {
          {"href", url.href()},
          {"protocol", url.scheme + ":"},
          {"username", url.username},
          {"password", url.password},
          {"hostname", url.host.value_or("")},
          {"port", port},
          {"pathname", url.serialize_path()},
          {"search", search},
          {"hash", hash}};
      // Every differing field is collected into one message rather than stopping at the first.
      for (const auto& [name, value] : fields) {
        if (entry.at(name).as_string() != value) {
          problem += std::string(name) + " \"" + value + "\" expected \"" +
                     std::string(entry.at(name).as_string()) + "\"; ";
        }
      }
    }
    if (problem.empty()) {
      ++passed;
    } else {
      ++failed;
      ADD_FAILURE() << json::serialize(item) << "\n  " << problem;
    }
  }
  std::cout << "WPT URL data: " << passed << " of " << (passed + failed) << " cases pass\n";
  EXPECT_EQ(failed, 0);
}

// ---- The regular expression engine ---------------------------------------------------------

struct RegexCase {
  // UTF-8 source of the pattern, converted to code points before compiling.
  const char* pattern;
  const char* input;
  bool ignore_case;
  // The captures, "-" for a group that took no part, or nullptr in place of the list for no match.
  std::vector<const char*> expected;
  // False when no match is expected; expected is then not compared.
  bool matches = true;
};

// Runs regex on the input's code points and turns each capture back into UTF-8. A capture is a
// pair of start and end indexes into those code points, and a group that took no part becomes "-".
// matched is reported separately because a failed match also gives an empty vector.
std::vector<std::string> run_regex(const Regex& regex, std::string_view input, bool& matched) {
  const std::u32string code_points = to_code_points(input);
  const auto captures = regex.exec(code_points);
  matched = captures.has_value();
  std::vector<std::string> out;
  if (!captures) return out;
  for (const auto& capture : *captures) {
    out.push_back(capture ? detail::to_utf8(std::u32string_view(code_points).substr(
                                capture->first, capture->second - capture->first))
                          : "-");
  }
  return out;
}

TEST(UrlPatternRegex, MatchesWithEcmaScriptPriorityAndCaptures) {
  // In each expected list the first entry is capture 0, the whole match, followed by the groups in
  // order.
  const std::vector<RegexCase> cases = {
      // Greedy and lazy quantifiers decide what each group takes.
      {"^(a+)(a*)$", "aaa", false, {"aaa", "aaa", ""}},
      {"^(a+?)(a*)$", "aaa", false, {"aaa", "a", "aa"}},
      {"^(.*)/(.*)$", "x/y/z", false, {"x/y/z", "x/y", "z"}},
      {"^([^\\/]+?)(?:\\/([^\\/]+?))?$", "foo", false, {"foo", "foo", "-"}},
      // An iteration that consumes nothing fails: "(.*)?" after ".*" stays unmatched.
      {"^(.*)(.*)?$", "ab", false, {"ab", "ab", "-"}},
      {"^(?:(a*))*$", "aa", false, {"aa", "aa"}},
      // Alternation order, counted repetition, anchors, word boundaries.
      {"^(ab|a)(b?)$", "ab", false, {"ab", "ab", ""}},
      {"^a{2,3}$", "aaaa", false, {}, false},
      {"^(a{2,3}?)(a*)$", "aaaa", false, {"aaaa", "aa", "aa"}},
      {"\\bfoo\\b", "a foo b", false, {"foo"}},
      {"\\Bfoo", "a foo", false, {}, false},
      // Look-arounds.
      {"^(?=ab)(a)", "abc", false, {"a", "a"}},
      {"^(?!ab)(a)", "abc", false, {}, false},
      {"(?<=x)(y)", "axy", false, {"y", "y"}},
      {"(?<!x)(y)", "xy", false, {}, false},
      // A look-behind's body ends where it is tested and starts wherever its length allows.
      {"(?<=ab|c)(d)", "xabd", false, {"d", "d"}},
      {"(?<=ab|c)(d)", "xbd", false, {}, false},
      {"(?<=a{2,3})(b)", "xaab", false, {"b", "b"}},
      {"^a(?<=a{2,3})(b)", "ab", false, {}, false},
      {"(?<=^x.*)(z)", "xyyyz", false, {"z", "z"}},
      {"(?<=^y.*)(z)", "xyyyz", false, {}, false},
      {"^(?:(?<![a-z]{2}).)*$", "ab1", false, {}, false},
      {"^(?:(?<![a-z]{2}).)*$", "a1b2", false, {"a1b2"}},
      // Sets of the unicode-sets mode: ranges, nested classes, difference and intersection.
      {"^([[a-z]--[aeiou]]+)$", "xyz", false, {"xyz", "xyz"}},
      {"^([[a-z]--[aeiou]]+)$", "xaz", false, {}, false},
      {"^([\\w&&[^\\d]]+)$", "ab_c", false, {"ab_c", "ab_c"}},
      {"^([\\w&&[^\\d]]+)$", "ab1", false, {}, false},
      {"^[^\\/]+$", "caf\xC3\xA9", false, {"caf\xC3\xA9"}},
      {"^.$", "\xF0\x9F\x9A\xB2", false, {"\xF0\x9F\x9A\xB2"}},
      {"^\\u{1F6B2}\\u0041\\x42$", "\xF0\x9F\x9A\xB2" "AB", false, {"\xF0\x9F\x9A\xB2" "AB"}},
      // Ignoring case: characters, ranges and negated sets compare folded.
      {"^foo$", "FoO", true, {"FoO"}},
      {"^[a-c]+$", "AbC", true, {"AbC"}},
      {"^[^a]$", "A", true, {}, false},
      {"^\xC3\xA9$", "\xC3\x89", true, {"\xC3\x89"}},
      {"^foo$", "FOO", false, {}, false},
  };
  for (const RegexCase& c : cases) {
    // The trace names the pattern and input on any failure in this iteration, including an ASSERT
    // that ends the test.
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.input);
    auto regex = Regex::compile(to_code_points(c.pattern), c.ignore_case);
    ASSERT_TRUE(regex) << regex.error();
    bool matched = false;
    const auto captures = run_regex(*regex, c.input, matched);
    EXPECT_EQ(matched, c.matches);
    if (c.matches) {
      // Captures are compared only for cases that should match.
      EXPECT_EQ(captures, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
  }
}

TEST(UrlPatternRegex, RefusesInvalidAndUnsupportedSyntax) {
  // Each pattern must fail to compile. The list mixes plain syntax errors, such as unbalanced
  // brackets and reversed counts, with constructs the engine refuses: named groups, back
  // references, property escapes, code points above the Unicode range and quantified look-aheads.
  for (const char* pattern :
       {"(", "a)", "[a", "[/]", "a{2,1}", "*a", "a**", "\\m", "[a-]", "[(]", "[a&&&b]", "[a-z&&b]",
        "[[a]&&b--c]", "(?<name>a)", "\\1", "\\p{L}", "\\u{110000}", "(?=a)*", "{", "]", "\\c1"}) {
    EXPECT_FALSE(Regex::compile(to_code_points(pattern), false)) << pattern;
  }
}

// Patterns that take exponential time in a plain backtracking matcher finish at once here,
// because no (instruction, position) pair is explored twice.
TEST(UrlPatternRegex, NestedQuantifiersOnLongInputFailWithoutBlowingUp) {
  // Twenty thousand a's with no b make every pattern fail, but only after every way of splitting
  // the a's has been ruled out.
  const std::string input(20000, 'a');
  for (const char* pattern : {"^(a|a)*b$", "^(?:a*)*b$", "^(a+)+b$", "^(.*)(.*)(.*)b$"}) {
    auto regex = Regex::compile(to_code_points(pattern), false);
    ASSERT_TRUE(regex) << pattern;
    EXPECT_FALSE(regex->exec(to_code_points(input))) << pattern;
  }
}

// A look-around in a repetition is decided at every position of the input; one of bounded length
// must cost work in proportion to that length there, not to the input's (a look-behind trying
// every earlier start made these quadratic: millions of steps on a few thousand characters).
TEST(UrlPatternRegex, LookAroundsInARepetitionTakeStepsLinearInTheInput) {
  // exec writes its work count into steps. The bound of 40 steps per position, plus one, is 160040
  // for 4000 characters. That allows linear cost but is far below quadratic growth.
  const std::u32string input(4000, U'a');
  for (const char* pattern : {"^(?:(?<!x).)*$", "^a(?:(?<=[a-z]{1,3}).)+$", "^(?:(?!\\.\\.).)*$",
                              "^(?:(?<!(?=a)b).)*$"}) {
    auto regex = Regex::compile(to_code_points(pattern), false);
    ASSERT_TRUE(regex) << pattern;
    std::size_t steps = 0;
    EXPECT_TRUE(regex->exec(input, &steps)) << pattern;
    EXPECT_LT(steps, 40 * (input.size() + 1)) << pattern;
  }
}

// ---- Patterns as remote grants use them ----------------------------------------------------

TEST(UrlPattern, MatchesCallerUrlsAgainstAGrantPattern) {
  // The grant pattern is compiled once, and each candidate URL is parsed before matching. As the
  // checks below show, letter case, the default port and dot segments are judged on the parsed
  // URL, not the raw text.
  auto pattern = UrlPattern::compile("https://*.example.com/app/*");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_TRUE(pattern->test("https://www.example.com/app/"));
  EXPECT_TRUE(pattern->test("https://WWW.Example.COM:443/app/page?x=1#top"));  // canonicalised
  EXPECT_TRUE(pattern->test("https://a.b.example.com/app/x/y"));
  EXPECT_FALSE(pattern->test("https://example.com/app/"));        // "*." needs a label
  EXPECT_FALSE(pattern->test("https://www.example.com/apps/"));
  EXPECT_FALSE(pattern->test("http://www.example.com/app/"));
  EXPECT_FALSE(pattern->test("https://www.example.com:8443/app/"));
  // A matching URL placed inside the query does not help, because the hostname is compared on its
  // own.
  EXPECT_FALSE(pattern->test("https://evil.com/?https://www.example.com/app/"));
  // A host that merely starts with the granted suffix fails, because the wildcard label must be
  // followed by the exact suffix at the end.
  EXPECT_FALSE(pattern->test("https://www.example.com.evil.com/app/"));
  EXPECT_FALSE(pattern->test("https://www.example.com/app/../admin"));  // dot segments resolve
  EXPECT_FALSE(pattern->test("not a url"));
  EXPECT_FALSE(pattern->test(""));
}

TEST(UrlPattern, ExposesNamedGroupsAndNormalisedComponents) {
  // Named groups :sub and :id, a regexp group limiting id to digits, and a braced optional segment
  // for tab. The pathname getter shows the braces simplified to /:tab?.
  auto pattern = UrlPattern::compile("https://:sub.example.com/users/:id(\\d+){/:tab}?");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->protocol(), "https");
  EXPECT_EQ(pattern->hostname(), ":sub.example.com");
  EXPECT_EQ(pattern->pathname(), "/users/:id(\\d+)/:tab?");
  // search was not written in the pattern, so it reads back as a wildcard.
  EXPECT_EQ(pattern->search(), "*");
  EXPECT_TRUE(pattern->has_regexp_groups());
  const auto result = pattern->exec("https://eu.example.com/users/42");
  ASSERT_TRUE(result);
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  EXPECT_EQ(result->hostname.groups, (Groups{{"sub", "eu"}}));
  // An optional group that took no part is present with no value, not absent from the list.
  EXPECT_EQ(result->pathname.groups, (Groups{{"id", "42"}, {"tab", std::nullopt}}));
  EXPECT_FALSE(pattern->test("https://eu.example.com/users/abc"));
}

TEST(UrlPattern, RefusesPatternsThatCannotBeCompiled) {
  EXPECT_FALSE(UrlPattern::compile("/relative/*"));  // no protocol and no base URL
  // A group name used twice is refused.
  EXPECT_FALSE(UrlPattern::compile("https://example.com/:id/:id"));
  EXPECT_FALSE(UrlPattern::compile("https://example.com/(\\m)"));
  EXPECT_FALSE(UrlPattern::compile("https://exa mple.com/"));
  // A port above 65535 is refused.
  EXPECT_FALSE(UrlPattern::compile("https://example.com:99999/"));
  EXPECT_FALSE(UrlPattern::compile("https://example.com/{unclosed"));
  // The base URL supplies protocol and host for the relative pattern, so another host does not
  // match.
  auto relative = UrlPattern::compile("/app/*", "https://example.com");
  ASSERT_TRUE(relative) << relative.error();
  EXPECT_TRUE(relative->test("https://example.com/app/x"));
  EXPECT_FALSE(relative->test("https://other.com/app/x"));
}

TEST(UrlPattern, CopiesShareTheCompiledForm) {
  // Only ignore_case is set; the upper-case path below matches because of it.
  auto pattern = UrlPattern::compile("https://example.com/*", std::nullopt, {.ignore_case = true});
  ASSERT_TRUE(pattern);
  const UrlPattern copy = *pattern;
  EXPECT_TRUE(copy.test("https://example.com/ANY"));
  // The copy's component string is the same object as the original's, so copying does not compile
  // the pattern again.
  EXPECT_EQ(&copy.pathname(), &pattern->pathname());
}

}  // namespace
}  // namespace orvik::url_pattern
