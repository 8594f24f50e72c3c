#include "bridge/callback_script.hpp"

#include <charconv>

#include "support/json_reading.hpp"
#include "support/try.hpp"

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

// The JSON text without the white space around it, once it is known to be one complete value.
Result<std::string_view> checked_json(std::string_view json_text) {
  ORVIK_TRY(json_reading::check_text(json_text, max_checked_depth));
  return trim_json_white_space(json_text);
}

}  // namespace

Result<web::CallbackDelivery> callback_delivery(CallbackId id, std::string_view json_text) {
  const std::string_view text = ORVIK_TRY(checked_json(json_text));
  return web::CallbackDelivery{id, std::string(text)};
}

std::string plain_callback_script(CallbackId id, std::string_view fragment) {
  return web::plain_callback_script(id, fragment);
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
