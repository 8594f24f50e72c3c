/*
 * Builds the two platform flavours. custom_scheme_base composes a serving address from the
 * flavour's kind. Each accessor returns a function-local static that is made on its first call.
 */
#include "web/flavour.hpp"

#include "web/protocol.hpp"

namespace orvik::web {

std::string Flavour::custom_scheme_base(std::string_view name, bool https) const {
  std::string base;
  if (is_windows()) {
    base.append(transport_scheme(https)).append("://").append(name).append(".localhost/");
  } else {
    base.append(name).append("://localhost/");
  }
  return base;
}

const Flavour& windows_flavour() {
  static const Flavour flavour{Flavour::Kind::windows, "windows", "\\", ";",
                               "window.chrome.webview.postMessage"};
  return flavour;
}

const Flavour& unix_flavour() {
  // The flavour's message_target is a view into this string, which is static so that it lives as
  // long as the flavour.
  static const std::string message_target = std::string("window.") + frame_post_function;
  static const Flavour flavour{Flavour::Kind::unix, "linux", "/", ":", message_target};
  return flavour;
}

}  // namespace orvik::web
