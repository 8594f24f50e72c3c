#pragma once
// What differs between the Windows and the Linux builds, as data. The backend picks one flavour;
// everything that decides by it is portable code, compiled and tested on every host.

#include <string>
#include <string_view>

namespace orvik::web {

struct Flavour {
  enum class Kind { windows, unix };
  Kind kind;
  std::string_view os_name;         // given to page scripts: "windows" or "linux"
  std::string_view path_separator;  // "\\" or "/"
  std::string_view path_delimiter;  // ";" or ":"
  std::string_view message_target;  // the engine's message channel as page script reaches it

  bool is_windows() const { return kind == Kind::windows; }

  // Base address under which a custom scheme NAME is served, with the trailing "/":
  // windows: "http://NAME.localhost/" ("https" with `https`); unix: "NAME://localhost/".
  std::string custom_scheme_base(std::string_view name, bool https) const;

  // The transport scheme of custom schemes on this flavour ("http"/"https" on windows; on unix
  // the scheme is the custom scheme itself, so this is only used for window origins).
  static std::string_view transport_scheme(bool https) { return https ? "https" : "http"; }
};

const Flavour& windows_flavour();
const Flavour& unix_flavour();

}  // namespace orvik::web
