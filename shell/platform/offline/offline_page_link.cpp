/*
 * Builds the offline page's fragment and a location.replace script from plain text, escaping every
 * byte that could break out of its context.
 */
#include "platform/offline/offline_page_link.hpp"

#include <cstdint>

namespace orvik::platform {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// Keeps only unreserved characters, so "a b" becomes "a%20b". Multibyte UTF-8 is encoded one byte
// at a time.
void append_percent_encoded(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      // The high nibble comes first, then the low one.
      out += hex_digits[byte >> 4];
      out += hex_digits[byte & 0xF];
    }
  }
}

}  // namespace

std::string offline_fragment(const OfflineNotice& notice) {
  std::string fragment = "#url=";
  append_percent_encoded(fragment, notice.target);
  fragment += "&error=";
  append_percent_encoded(fragment, notice.error);
  // Only the count of whole seconds is written, with no unit.
  fragment += "&retry=" + std::to_string(notice.retry_in.count());
  return fragment;
}

std::string replace_location_script(std::string_view address) {
  std::string script = "location.replace(\"";
  for (const char c : address) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Control bytes, spaces and non-ASCII bytes are percent-encoded, so a space becomes %20.
    if (byte < 0x21 || byte > 0x7E) {
      script += '%';
      script += hex_digits[byte >> 4];
      script += hex_digits[byte & 0xF];
    } else if (c == '"' || c == '\\') {
      script += '\\';
      script += c;
    } else if (c == '<' || c == '>') {
      // Never a "</script>" or "<!--" in a script text, wherever it ends up.
      script += c == '<' ? "\\x3C" : "\\x3E";
    } else {
      script += c;
    }
  }
  script += "\")";
  return script;
}

std::string_view without_fragment(std::string_view address) {
  // With no '#', find gives npos and the whole address comes back.
  return address.substr(0, address.find('#'));
}

}  // namespace orvik::platform
