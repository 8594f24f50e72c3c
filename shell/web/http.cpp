/*
 * Provides case-insensitive header lookup and reason phrases for the engine's HTTP shapes. Letter
 * case is ignored only for the ASCII letters A to Z.
 */
#include "web/http.hpp"

#include <algorithm>

namespace orvik::web {

namespace {
bool iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}
}  // namespace

const std::string* find_header(const HttpHeaders& headers, std::string_view name) {
  // With duplicate header names, the first one in vector order is returned.
  for (const auto& [key, value] : headers) {
    if (iequals(key, name)) return &value;
  }
  return nullptr;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 500: return "Internal Server Error";
    // Any status not listed, including other 2xx and 3xx codes, gets "OK".
    default: return "OK";
  }
}

}  // namespace orvik::web
