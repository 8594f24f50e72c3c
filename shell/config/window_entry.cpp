#include "config/window_entry.hpp"

#include <boost/url/parse.hpp>

#include "support/text.hpp"

namespace orvik::config {

WebviewUrl WebviewUrl::classify(std::string text) {
  auto parsed = boost::urls::parse_absolute_uri(text);
  if (!parsed) return {Kind::app, std::move(text)};
  const auto scheme = ascii_lowercase(parsed->scheme());
  const auto kind = (scheme == "http" || scheme == "https") ? Kind::external : Kind::custom_protocol;
  return {kind, std::move(text)};
}

}  // namespace orvik::config
