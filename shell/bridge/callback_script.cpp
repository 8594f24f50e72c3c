#include "bridge/callback_script.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>

#include "support/json_reading.hpp"

namespace orvik::bridge {

namespace {

// Replies are made by native code, often around values that came from a page and were read with
// a bounded depth, so the check allows more nesting than input does; it still bounds the
// recursion of the reader.
constexpr std::size_t max_checked_depth = 1024;

bool is_json_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim_json_white_space(std::string_view text) {
  while (!text.empty() && is_json_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_json_white_space(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::string_view wrap_open = "JSON.parse('";
constexpr std::string_view wrap_close = "')";

// Inside the single-quoted literal a backslash and a quote need an escape, and so does a line
// break: a valid JSON text holds raw line breaks only as white space between tokens, and a raw
// line break would end the literal with a syntax error.
std::size_t escaped_length(char c) {
  return (c == '\\' || c == '\'' || c == '\n' || c == '\r') ? 2 : 1;
}

std::size_t wrapped_length(std::string_view text) {
  std::size_t length = wrap_open.size() + wrap_close.size();
  for (const char c : text) length += escaped_length(c);
  return length;
}

// Appends the wrapped form, `wrapped` bytes long, in one pass over a buffer of its final size.
void append_wrapped(std::string& script, std::string_view text, std::size_t wrapped) {
  const std::size_t start = script.size();
  script.resize_and_overwrite(start + wrapped, [&](char* buffer, std::size_t size) {
    char* out = buffer + start;
    out = std::copy(wrap_open.begin(), wrap_open.end(), out);
    for (const char c : text) {
      switch (c) {
        case '\\': *out++ = '\\'; *out++ = '\\'; break;
        case '\'': *out++ = '\\'; *out++ = '\''; break;
        case '\n': *out++ = '\\'; *out++ = 'n'; break;
        case '\r': *out++ = '\\'; *out++ = 'r'; break;
        default: *out++ = c;
      }
    }
    out = std::copy(wrap_close.begin(), wrap_close.end(), out);
    assert(out == buffer + size);
    return size;
  });
}

constexpr std::string_view template_open = "window.__ORVIK_INTERNALS__.runCallback(";
constexpr std::string_view template_separator = ", ";
constexpr std::string_view template_close = ")";

std::string script_head(CallbackId id, std::size_t value_length) {
  const std::string id_text = std::to_string(id);
  std::string script;
  script.reserve(template_open.size() + id_text.size() + template_separator.size() + value_length +
                 template_close.size());
  script += template_open;
  script += id_text;
  script += template_separator;
  return script;
}

}  // namespace

Result<std::string> callback_script(CallbackId id, std::string_view json_text) {
  if (auto valid = json_reading::check_text(json_text, max_checked_depth); !valid) return Failure{std::move(valid).error()};
  const std::string_view text = trim_json_white_space(json_text);

  const bool wrappable = text.size() > callback_wrap_threshold && (text.front() == '{' || text.front() == '[');
  const std::size_t wrapped = wrappable ? wrapped_length(text) : 0;
  if (wrappable && wrapped < callback_wrap_limit) {
    std::string script = script_head(id, wrapped);
    append_wrapped(script, text, wrapped);
    script += template_close;
    return script;
  }
  std::string script = script_head(id, text.size());
  script += text;
  script += template_close;
  return script;
}

std::string plain_callback_script(CallbackId id, std::string_view fragment) {
  std::string script = script_head(id, fragment.size());
  script += fragment;
  script += template_close;
  return script;
}

// An indexed loop into a preallocated array: several times faster than Array.from on millions of
// bytes, and the page gets the same plain array of numbers.
std::string bytes_as_array_callback_function(CallbackId id) {
  return "(bytes) => { const count = bytes.length, numbers = new Array(count); "
         "for (let i = 0; i < count; i++) numbers[i] = bytes[i]; " +
         plain_callback_script(id, "numbers") + " }";
}

std::string bytes_as_json_array(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 4 + 2);
  text.push_back('[');
  char digits[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text.push_back(',');
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned char>(bytes[i])).ptr;
    text.append(digits, end);
  }
  text.push_back(']');
  return text;
}

}  // namespace orvik::bridge
