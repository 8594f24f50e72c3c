#pragma once
// HTTP shapes exchanged with the web engine's custom-scheme interception.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik::web {

// Header names as the engine delivered them; lookups ignore letter case.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

const std::string* find_header(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method;
  std::string uri;  // as the engine delivered it, still percent-encoded
  HttpHeaders headers;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  HttpHeaders headers;  // in the order they are to be sent
  std::string body;
};

// The standard reason phrase of a status ("OK" for a status without one).
std::string_view reason_phrase(int status);

}  // namespace orvik::web
