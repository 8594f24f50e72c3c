#include "web/callback_script.hpp"

#include <algorithm>
#include <cassert>

#include "web/protocol.hpp"

namespace orvik::web {

namespace {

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

constexpr std::string_view template_separator = ", ";
constexpr std::string_view template_close = ")";

std::string script_head(std::uint32_t id, std::size_t value_length) {
  const std::string id_text = std::to_string(id);
  std::string script;
  script.reserve(run_callback_function.size() + 1 + id_text.size() + template_separator.size() + value_length +
                 template_close.size());
  script += run_callback_function;
  script += '(';
  script += id_text;
  script += template_separator;
  return script;
}

}  // namespace

std::string callback_script(std::uint32_t id, std::string_view text) {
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

std::string plain_callback_script(std::uint32_t id, std::string_view fragment) {
  std::string script = script_head(id, fragment.size());
  script += fragment;
  script += template_close;
  return script;
}

}  // namespace orvik::web
