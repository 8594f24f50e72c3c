/*
 * Turns a proxy URL into a kind, host and port, and builds the engine's start-argument string from
 * the defaults and that proxy. For engines configured through settings, it reads such a string
 * back, taking only the autoplay and single-proxy arguments. It also derives language tags from
 * system locale names and holds the fixed missing-engine notice.
 */
#include "platform/rules/engine_arguments.hpp"

#include <algorithm>
#include <charconv>

#include <boost/url/parse.hpp>

namespace orvik::platform {

std::optional<EngineProxy> parse_engine_proxy(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  // Text without an authority is rejected: "host:8080" parses with scheme "host" and no authority.
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
  EngineProxy proxy;
  if (parsed->scheme() == "http") {
    proxy.kind = EngineProxy::Kind::http;
    // Each scheme gets its default port, which an explicit port below replaces.
    proxy.port = 80;
  } else if (parsed->scheme() == "socks5") {
    proxy.kind = EngineProxy::Kind::socks5;
    proxy.port = 1080;
  } else {
    return std::nullopt;
  }
  // A bracketed IPv6 host stays bracketed, as "host:port" needs it.
  proxy.host = std::string(parsed->encoded_host());
  if (parsed->has_port()) {
    // The parser's number wraps ports above 65535; the text is read here instead.
    const std::string_view text = parsed->port();
    std::uint32_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || port == 0 || port > 65535) {
      return std::nullopt;
    }
    proxy.port = static_cast<std::uint16_t>(port);
  }
  return proxy;
}

std::string engine_proxy_address(const EngineProxy& proxy) {
  const char* scheme = proxy.kind == EngineProxy::Kind::socks5 ? "socks5://" : "http://";
  return scheme + proxy.host + ":" + std::to_string(proxy.port);
}

std::string engine_start_arguments(const std::optional<std::string>& given, const std::optional<EngineProxy>& proxy) {
  // Given arguments are returned verbatim, even when empty, so nothing built is added to them.
  if (given) return *given;
  std::string arguments = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
  // Media may always start without a gesture; nothing turns this off.
  arguments += " --autoplay-policy=no-user-gesture-required";
  if (proxy) arguments += " --proxy-server=" + engine_proxy_address(*proxy);
  return arguments;
}

EngineStartSettings engine_start_settings(std::string_view arguments) {
  EngineStartSettings settings;
  constexpr std::string_view autoplay = "--autoplay-policy=";
  constexpr std::string_view proxy_server = "--proxy-server=";
  // Arguments are split on ASCII whitespace. A later argument of the same kind overrides an
  // earlier one; for two --proxy-server values, the last wins.
  while (!arguments.empty()) {
    const auto start = arguments.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    arguments.remove_prefix(start);
    const auto end = arguments.find_first_of(" \t\r\n");
    const std::string_view argument = arguments.substr(0, end);
    arguments = end == std::string_view::npos ? std::string_view{} : arguments.substr(end);
    if (argument.starts_with(autoplay)) {
      settings.autoplay_without_gesture = argument.substr(autoplay.size()) == "no-user-gesture-required";
    } else if (argument.starts_with(proxy_server)) {
      std::string value(argument.substr(proxy_server.size()));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // A rule list ("http=host:80;https=…") names proxies per scheme: no single proxy.
      if (value.find_first_of("=;") != std::string::npos) {
        // A rule list also clears any proxy taken from an earlier argument.
        settings.proxy.reset();
        continue;
      }
      if (value.find("://") == std::string::npos) value = "http://" + value;
      settings.proxy = parse_engine_proxy(value);
    }
  }
  return settings;
}

std::vector<std::string> engine_languages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> languages;
  for (const auto& name : locale_names) {
    // "pt_BR.UTF-8" becomes "pt_BR" and then "pt-BR"; "en@euro" becomes "en".
    std::string language = name.substr(0, name.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") continue;
    for (char& c : language) {
      if (c == '_') c = '-';
    }
    // Only the first occurrence is kept, so preference order is preserved.
    if (std::find(languages.begin(), languages.end(), language) == languages.end()) languages.push_back(language);
  }
  return languages;
}

const MissingEngineNotice& missing_engine_notice() {
  // The notice is built once on first call; its views refer to string literals, so the returned
  // reference stays valid.
  static const MissingEngineNotice notice{
      .title = "Error",
      .text_before_link = "Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from ",
      .link_text = "here",
      .link_address = "https://developer.microsoft.com/microsoft-edge/webview2/",
      .text_after_link = "\n\nYou may have it installed on another user account, but it is not available for this one.",
      .failure = "Could not find the webview runtime, make sure it is installed",
  };
  return notice;
}

}  // namespace orvik::platform
