#pragma once
// From a request address of the app scheme to the asset keys that may answer it.
//
// On the windows flavour the engine only lets the host intercept http(s), so a custom scheme
// NAME travels as "http://NAME.localhost/…" and is first rewritten to "NAME://localhost/…"; on
// the unix flavour the engine delivers "NAME://localhost/…" as it is. From there both flavours
// cut the path out of the address, decode it and turn it into asset keys. Every step is pure:
// the request address is outside input and nothing here touches a file system.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/flavour.hpp"

namespace orvik::content {

// The name of the app scheme that serves the embedded local content.

// --- windows flavour: address conversion ---

// True when `uri` begins with the transport scheme ("http", or "https" with
// `use_https_scheme`), "://", `scheme_name` and ".".
[[nodiscard]] bool belongs_to_custom_scheme(std::string_view uri, std::string_view scheme_name,
                                            bool use_https_scheme);

// The first of `scheme_names` (in registration order) that `uri` belongs to, as an index.
[[nodiscard]] std::optional<std::size_t> find_custom_scheme(std::string_view uri,
                                                            std::span<const std::string> scheme_names,
                                                            bool use_https_scheme);

// Rewrites every occurrence of transport scheme + "://" + name + "." to name + "://", so that
// "http://orvik.localhost/a/b.js?x=1" becomes "orvik://localhost/a/b.js?x=1".
[[nodiscard]] std::string rewrite_custom_scheme_address(std::string_view uri, std::string_view scheme_name,
                                                        bool use_https_scheme);

// --- both flavours: the path of a request ---

// The path of an address already in the form "NAME://localhost/…": query and fragment cut off,
// the part after "NAME://localhost" taken (empty under any other host), one trailing "/" removed,
// percent-decoded with U+FFFD for bytes that are not UTF-8, then "index.html" for an empty result
// or the text without its one leading "/".
[[nodiscard]] std::string extract_request_path(std::string_view address, std::string_view scheme_name);

// The path of a request of the app scheme as the engine of `flavour` delivered it.
[[nodiscard]] std::string app_request_path(const web::Flavour& flavour, std::string_view request_uri,
                                           bool use_https_scheme);

// --- asset keys ---

// One component of a path split by Windows rules.
struct WindowsPathComponent {
  enum class Kind { prefix, root, current, parent, normal };
  Kind kind;
  std::string_view text;  // the prefix or normal name as written; "\\" for the root
  friend bool operator==(const WindowsPathComponent&, const WindowsPathComponent&) = default;
};

struct WindowsPathComponents {
  std::vector<WindowsPathComponent> components;
  bool has_root = false;  // a separator after the prefix, or a root implied by the prefix
};

// Splits a path the way a Windows path is split: a drive ("C:"), share ("\\server\share"),
// device ("\\.\NAME") or verbatim ("\\?\…") prefix, the root, then the names between separators.
// "/" and "\" both separate (only "\" inside a verbatim path), repeated separators count once,
// "." is dropped except at the very start, ".." is kept.
[[nodiscard]] WindowsPathComponents split_windows_path(std::string_view path);

// The asset key of a path: "/" for the root (put in front when the path has none), the prefix as
// written, each name followed by "/", "../" for each ".." (never resolved), "." dropped; then one
// trailing "/" removed unless the key is "/". So "a//b\c/./d/" gives "/a/b/c/d".
[[nodiscard]] std::string normalize_asset_key(std::string_view path);

// The keys that may answer a path, in lookup order: the path itself, the path with ".html", the
// path with "/index.html", and the root page "/index.html".
[[nodiscard]] std::array<std::string, 4> candidate_asset_keys(std::string_view path);

}  // namespace orvik::content
