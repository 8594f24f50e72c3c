#pragma once
// The web engine's start environment: the extra start arguments of a window, the proxy they name,
// and what the user is told when no engine is installed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::platform {

struct EngineProxy {
  enum class Kind { http, socks5 };
  Kind kind = Kind::http;
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const EngineProxy&, const EngineProxy&) = default;
};

// An "http://" or "socks5://" address with a host and a port; nothing for anything else.
[[nodiscard]] std::optional<EngineProxy> parse_engine_proxy(std::string_view url);

// "http://host:port" or "socks5://host:port".
[[nodiscard]] std::string engine_proxy_address(const EngineProxy& proxy);

// The given arguments as they stand; otherwise the built ones: the disabled features, media
// autoplay without a gesture, and the proxy when there is one.
[[nodiscard]] std::string engine_start_arguments(const std::optional<std::string>& given,
                                                 const std::optional<EngineProxy>& proxy);

// What start arguments ask of an engine that takes no command line and has settings instead
// (WebKitGTK): "--autoplay-policy=" (media may start without a gesture only with the value
// "no-user-gesture-required") and "--proxy-server=" with one proxy ("http://", "socks5://" or a
// bare "host:port", which is HTTP). Every other argument, and a proxy value of another form (rule
// lists), has no meaning there and is left out.
struct EngineStartSettings {
  bool autoplay_without_gesture = false;
  std::optional<EngineProxy> proxy;
  friend bool operator==(const EngineStartSettings&, const EngineStartSettings&) = default;
};
[[nodiscard]] EngineStartSettings engine_start_settings(std::string_view arguments);

// The user's UI languages as the engine names them ("pt-BR"), from the locale names the system
// lists in order of preference ("pt_BR.UTF-8", "pt_BR", "pt", "C"): encodings and modifiers
// dropped, "C" and "POSIX" skipped, each language once.
[[nodiscard]] std::vector<std::string> engine_languages(const std::vector<std::string>& locale_names);

// What the user sees when no engine is installed, and the error creation fails with then.
struct MissingEngineNotice {
  std::string_view title;
  std::string_view text_before_link;
  std::string_view link_text;
  std::string_view link_address;
  std::string_view text_after_link;
  std::string_view failure;
};
[[nodiscard]] const MissingEngineNotice& missing_engine_notice();

}  // namespace orvik::platform
