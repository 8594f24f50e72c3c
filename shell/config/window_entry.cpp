#include "config/window_entry.hpp"

#include "url_pattern/url_pattern_url.hpp"

namespace orvik::config {

// Parsed as a browser parses an address: a fragment, a space, a host in another script are all
// part of an absolute address, which the browser would load unchanged.
WebviewUrl WebviewUrl::classify(std::string text) {
  auto parsed = url_pattern::detail::parse_url(text);
  if (!parsed) return {Kind::app, std::move(text)};
  const auto kind = (parsed->scheme == "http" || parsed->scheme == "https") ? Kind::external : Kind::custom_protocol;
  return {kind, std::move(text)};
}

}  // namespace orvik::config
