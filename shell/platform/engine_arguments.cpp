/*
 * Builds the web engine's start arguments from a proxy parsed out of an address, and turns locale
 * names into engine language tags. It also holds the fixed notice shown when the engine runtime is
 * missing. parse_engine_proxy yields the EngineProxy that engine_proxy_address writes back as text
 * for the --proxy-server switch of engine_start_arguments.
 */
#include "platform/engine_arguments.hpp"

#include <algorithm>
#include <charconv>

#include <boost/url/parse.hpp>

namespace orvik::platform {

std::optional<EngineProxy> parse_engine_proxy(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
  EngineProxy proxy;
  // Only http and socks5 proxies are accepted, with default ports 80 and 1080 when none is
  // written.
  if (parsed->scheme() == "http") {
    proxy.kind = EngineProxy::Kind::http;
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
    // Rejects an empty port, non-digits, trailing text, 0 and anything above 65535. So "70000"
    // fails here rather than wrapping, and a value too large for 32 bits fails in from_chars.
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
  // Arguments given by the caller replace all the defaults, the proxy switch included.
  if (given) return *given;
  std::string arguments = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
  // Media may always start without a gesture; nothing turns this off.
  arguments += " --autoplay-policy=no-user-gesture-required";
  if (proxy) arguments += " --proxy-server=" + engine_proxy_address(*proxy);
  return arguments;
}

std::vector<std::string> engine_languages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> languages;
  for (const auto& name : locale_names) {
    // Cut at the codeset or modifier and turn '_' into '-', so "pt_BR.UTF-8" becomes "pt-BR". "C",
    // "POSIX" and repeats are dropped.
    std::string language = name.substr(0, name.find_first_of(".@"));
    if (language.empty() || language == "C" || language == "POSIX") continue;
    for (char& c : language) {
      if (c == '_') c = '-';
    }
    if (std::find(languages.begin(), languages.end(), language) == languages.end()) languages.push_back(language);
  }
  return languages;
}

const MissingEngineNotice& missing_engine_notice() {
  // Built once on the first call and returned by reference from then on.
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
