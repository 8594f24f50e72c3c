/*
 * Parses media type text such as "text/html; charset=UTF-8" into a lowercased type and subtype
 * plus a list of parameters, and writes it back out. Parsing trims HTTP white space and requires
 * the type and subtype to be tokens. It then walks the `;`-separated parameters, skipping
 * malformed ones and keeping only the first occurrence of each lowercased name. `serialize` quotes
 * values that are not tokens. `parameter` looks names up without regard to case, and `operator==`
 * uses it to compare the parameter sets without regard to order.
 */
#include "support/media_type.hpp"

#include <algorithm>
#include <cstdint>

#include "support/text.hpp"

namespace orvik {
namespace {

bool is_http_whitespace(char c) { return c == '\n' || c == '\r' || c == '\t' || c == ' '; }

bool is_token_character(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_character);
}

bool is_quoted_string_character(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte == '\t' || (byte >= 0x20 && byte <= 0x7E) || byte >= 0x80;
}

std::string_view trim_trailing_whitespace(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trim_whitespace(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  return trim_trailing_whitespace(text);
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lowered(x) == lowered(y); });
}

// Reads from `text` up to (not including) the first of `stops`, and advances past what it read.
std::string_view collect_until(std::string_view& text, std::string_view stops) {
  // `find_first_of` returns npos when no stop character is found, and `min` turns that into "the
  // whole rest".
  const auto end = std::min(text.find_first_of(stops), text.size());
  const auto collected = text.substr(0, end);
  text.remove_prefix(end);
  return collected;
}

// `text` starts at an opening quote. Returns the unescaped content and advances past the closing
// quote (or to the end when there is none); a backslash at the very end stands for itself.
std::string collect_quoted_string_value(std::string_view& text) {
  std::string value;
  // Skips the opening quote, which the caller has already seen.
  text.remove_prefix(1);
  while (true) {
    value.append(collect_until(text, "\"\\"));
    if (text.empty()) break;
    const char quote_or_backslash = text.front();
    text.remove_prefix(1);
    if (quote_or_backslash == '"') break;
    // A backslash as the very last byte has nothing to escape, so it is kept as itself.
    if (text.empty()) {
      value += '\\';
      break;
    }
    value += text.front();
    text.remove_prefix(1);
  }
  return value;
}

}  // namespace

Result<MediaType> MediaType::parse(std::string_view text) {
  auto rest = trim_whitespace(text);

  const auto type = collect_until(rest, "/");
  if (!is_token(type)) return Failure{"the type of a media type must be a token"};
  // With no '/', `collect_until` consumed everything, so `rest` is empty here.
  if (rest.empty()) return Failure{"a media type needs a \"/\" and a subtype"};
  rest.remove_prefix(1);

  // Only trailing white space is trimmed; leading white space would make the subtype fail the
  // token check.
  const auto subtype = trim_trailing_whitespace(collect_until(rest, ";"));
  if (!is_token(subtype)) return Failure{"the subtype of a media type must be a token"};

  MediaType media_type{ascii_lowercase(type), ascii_lowercase(subtype), {}};

  // Malformed parameters are skipped, never an error.
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the ";"
    while (!rest.empty() && is_http_whitespace(rest.front())) rest.remove_prefix(1);

    // A name ended by ';' has no value; that parameter is dropped and the loop moves to the next
    // one.
    const auto name = ascii_lowercase(collect_until(rest, ";="));
    if (!rest.empty()) {
      if (rest.front() == ';') continue;
      rest.remove_prefix(1);  // the "="
    }
    // A name at the very end of the text, with or without a trailing '=', ends parsing.
    if (rest.empty()) break;

    std::string value;
    if (rest.front() == '"') {
      value = collect_quoted_string_value(rest);
      // Discards anything between the closing quote and the next ';', as in `a="x"junk;b=y`.
      collect_until(rest, ";");
    } else {
      value = trim_trailing_whitespace(collect_until(rest, ";"));
      // An empty unquoted value drops the parameter, while a quoted "" is kept as an empty value.
      if (value.empty()) continue;
    }

    // If a name appears more than once, only its first valid occurrence is kept. Because names are
    // lowercased and compared without case, `Charset` after `charset` is dropped.
    if (is_token(name) && std::all_of(value.begin(), value.end(), is_quoted_string_character) &&
        media_type.parameter(name) == nullptr) {
      media_type.parameters.emplace_back(name, std::move(value));
    }
  }
  return media_type;
}

std::string MediaType::serialize() const {
  std::string text = essence();
  for (const auto& [name, value] : parameters) {
    text += ';';
    text += name;
    text += '=';
    // Token values are written bare. Any other value is quoted with '"' and '\' escaped, so `a b`
    // is written as "a b" in quotes.
    if (is_token(value)) {
      text += value;
      continue;
    }
    text += '"';
    for (const char c : value) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text;
}

// A linear search, returning the first match or null; the pointer refers into `parameters`.
const std::string* MediaType::parameter(std::string_view name) const {
  for (const auto& [parameter_name, value] : parameters) {
    if (equals_ignoring_case(parameter_name, name)) return &value;
  }
  return nullptr;
}

bool operator==(const MediaType& a, const MediaType& b) {
  if (!equals_ignoring_case(a.type, b.type) || !equals_ignoring_case(a.subtype, b.subtype) ||
      a.parameters.size() != b.parameters.size()) {
    return false;
  }
  // Names are unique within a parsed media type, so equal sizes and every entry of `a` found in
  // `b` means the same set.
  return std::all_of(a.parameters.begin(), a.parameters.end(), [&b](const auto& entry) {
    const auto* value = b.parameter(entry.first);
    return value != nullptr && *value == entry.second;
  });
}

bool has_essence(const MediaType& media_type, std::string_view essence) {
  // An essence without '/' never matches.
  const auto slash = essence.find('/');
  if (slash == std::string_view::npos) return false;
  return equals_ignoring_case(media_type.type, essence.substr(0, slash)) &&
         equals_ignoring_case(media_type.subtype, essence.substr(slash + 1));
}

}  // namespace orvik
