/*
 * Classifies a call's address as local content or remote, and admits a call only when its invoke
 * key equals the process's key. The classifier tries three tests in turn: the app scheme's origin,
 * the base URL and the registered custom schemes, comparing schemes and host names without regard
 * to case. Custom scheme names can be registered while calls are classified, so their list is read
 * and extended under a mutex. admit classifies first, then checks the key, and on a mismatch
 * writes one escaped line and drops the responder.
 */
#include "bridge/call_origin.hpp"
#include "web/protocol.hpp"

#include <cstdio>
#include <iostream>
#include <utility>

#include "web/absolute_url.hpp"
#include "support/text.hpp"

namespace orvik::bridge {

namespace {

namespace urls = boost::urls;

constexpr std::string_view localhost = "localhost";
constexpr std::string_view localhost_suffix = ".localhost";

std::string scheme_of(urls::url_view address) { return ascii_lowercase(address.scheme()); }

// The domain of an address whose host is a registered name; nothing for an IP address or an
// address without a host.
std::optional<std::string> domain_of(urls::url_view address) {
  if (!address.has_authority() || address.host_type() != urls::host_type::name) return std::nullopt;
  std::string domain = ascii_lowercase(address.host());
  if (domain.empty()) return std::nullopt;
  return domain;
}

// On the windows flavour custom schemes travel as http (https for an https address).
std::string_view transport_scheme_for(urls::url_view address) {
  return web::Flavour::transport_scheme(scheme_of(address) == "https");
}

bool same_host(urls::url_view a, urls::url_view b) {
  if (a.has_authority() != b.has_authority()) return false;
  if (a.host_type() != b.host_type()) return false;
  switch (a.host_type()) {
    case urls::host_type::ipv4: return a.host_ipv4_address() == b.host_ipv4_address();
    case urls::host_type::ipv6: return a.host_ipv6_address() == b.host_ipv6_address();
    default: return ascii_lowercase(a.host()) == ascii_lowercase(b.host());
  }
}

// The received key as one printable line: bytes outside visible ASCII, and the backslash and
// backtick that frame it, are escaped; a long key is cut short.
std::string printable_key(std::string_view key) {
  // For example the key "a`b" prints as "a\x60b", and a 100-byte key shows its first 64 bytes
  // followed by "... (100 bytes)".
  constexpr std::size_t shown_bytes = 64;
  std::string text;
  for (const char c : key.substr(0, shown_bytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e || c == '\\' || c == '`') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
      text += escape;
    } else {
      text.push_back(c);
    }
  }
  if (key.size() > shown_bytes) text += "... (" + std::to_string(key.size()) + " bytes)";
  return text;
}

}  // namespace

OriginClassifier::OriginClassifier(const web::Flavour& flavour, const config::FrontendDist& frontend)
    : flavour_(&flavour),
      app_origin_http_(flavour.is_windows() ? "http://orvik.localhost" : "orvik://localhost"),
      app_origin_https_(flavour.is_windows() ? "https://orvik.localhost" : "orvik://localhost") {
  // A front-end location that does not parse leaves frontend_url_ empty, and the app scheme's
  // origin then serves as the base URL.
  if (frontend.kind == config::FrontendDist::Kind::url) frontend_url_ = web::parse_absolute_url(frontend.location);
}

bool OriginClassifier::on_app_scheme_origin(urls::url_view address) const {
  const auto domain = domain_of(address);
  if (!domain) return false;
  if (flavour_->is_windows()) {
    return scheme_of(address) == transport_scheme_for(address) &&
           *domain == std::string(web::app_scheme) + std::string(localhost_suffix);
  }
  return scheme_of(address) == web::app_scheme && *domain == localhost;
}

bool OriginClassifier::on_base_url(urls::url_view address) const {
  // Without a front-end URL the base follows the classified address: an address whose transport
  // scheme is https is compared with the https origin and any other with the http one. On the unix
  // flavour both hold the same URL.
  const urls::url& base = frontend_url_                          ? *frontend_url_
                          : transport_scheme_for(address) == "https" ? app_origin_https_
                                                                     : app_origin_http_;
  return scheme_of(address) == scheme_of(base) && same_host(address, base) &&
         web::effective_port(address) == web::effective_port(base);
}

bool OriginClassifier::on_custom_scheme_origin(urls::url_view address) const {
  const auto domain = domain_of(address);
  if (!domain) return false;
  std::string name;
  if (flavour_->is_windows()) {
    if (scheme_of(address) != transport_scheme_for(address)) return false;
    // On the windows flavour "foo.localhost" yields the name "foo"; a domain that is only
    // ".localhost", or that ends otherwise, is rejected.
    if (domain->size() <= localhost_suffix.size() || !domain->ends_with(localhost_suffix)) return false;
    name = domain->substr(0, domain->size() - localhost_suffix.size());
  } else {
    if (*domain != localhost) return false;
    name = scheme_of(address);
  }
  std::lock_guard lock(custom_schemes_mutex_);
  for (const auto& registered : custom_scheme_names_) {
    // Registered names are lowercased only at this comparison; the derived name is already
    // lowercase.
    if (ascii_lowercase(registered) == name) return true;
  }
  return false;
}

bool OriginClassifier::is_local(urls::url_view address) const {
  return on_app_scheme_origin(address) || on_base_url(address) || on_custom_scheme_origin(address);
}

CallOrigin OriginClassifier::classify(const urls::url& address) const {
  return is_local(address) ? CallOrigin::local() : CallOrigin::remote(address);
}

void OriginClassifier::register_custom_scheme_name(std::string name) {
  std::lock_guard lock(custom_schemes_mutex_);
  custom_scheme_names_.push_back(std::move(name));
}

std::optional<CallOrigin> admit(const OriginClassifier& classifier, const CallRequest& request,
                                std::string_view process_key, Responder& responder, std::ostream& diagnostics) {
  CallOrigin origin = classifier.classify(request.origin_url);
  // The origin is classified before the key is checked, but it is discarded on a mismatch.
  if (request.invoke_key != process_key) {
    diagnostics << ("invoke key mismatch: received key `" + printable_key(request.invoke_key) +
                    "`; the call was dropped\n")
                << std::flush;
    responder.drop();
    return std::nullopt;
  }
  return origin;
}

std::optional<CallOrigin> admit(const OriginClassifier& classifier, const CallRequest& request,
                                std::string_view process_key, Responder& responder) {
  return admit(classifier, request, process_key, responder, std::cerr);
}

}  // namespace orvik::bridge
