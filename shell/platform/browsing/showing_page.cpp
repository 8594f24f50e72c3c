/*
 * Works out whose request a page's request is by comparing the origin of the committed address
 * with that of the active one, and decides whether a navigation may reach the client's local
 * schemes. showing_origin does the comparison through web::origin_of. showing_web_origin narrows
 * it to committed http and https addresses, and decide_permission builds on that with the caller's
 * stored answers. may_navigate works apart from origins, from scheme names alone.
 */
#include "platform/browsing/showing_page.hpp"

#include <algorithm>

#include "web/origin.hpp"
#include "support/text.hpp"

namespace orvik::platform::browsing {

namespace {

// The scheme is the text before the first colon, lowercased, so "App:start" gives "app". An
// address with no colon gives empty text, which is_local treats as not local.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  return ascii_lowercase(url.substr(0, colon));
}

// Both sides are lowercased, so scheme names match whatever their case.
bool is_local(std::string_view url, const std::vector<std::string>& local_schemes) {
  const std::string scheme = scheme_of(url);
  return !scheme.empty() && std::ranges::any_of(local_schemes, [&](const std::string& local) {
    return ascii_lowercase(local) == scheme;
  });
}

}  // namespace

std::optional<std::string> showing_origin(std::string_view committed_url, std::string_view active_url) {
  auto origin = web::origin_of(committed_url);
  // Comparing the optional returned for active_url with origin also fails when the active address
  // has no origin at all.
  if (!origin || web::origin_of(active_url) != origin) return std::nullopt;
  return origin;
}

std::optional<std::string> showing_web_origin(std::string_view committed_url, std::string_view active_url) {
  const std::string scheme = scheme_of(committed_url);
  // Only the committed address is checked for a web scheme; showing_origin then holds the active
  // one to that same origin.
  if (scheme != "http" && scheme != "https") return std::nullopt;
  return showing_origin(committed_url, active_url);
}

PermissionVerdict decide_permission(std::string_view committed_url, std::string_view active_url,
                                    const StoredAnswer& stored) {
  auto origin = showing_web_origin(committed_url, active_url);
  if (!origin) return {PermissionDecision::block, {}};
  const auto answer = stored(*origin);
  // With no stored answer the user is asked, and the origin travels with the verdict so that the
  // answer can be remembered under it.
  if (!answer) return {PermissionDecision::ask, std::move(*origin)};
  return {*answer == PermissionAnswer::allow ? PermissionDecision::allow : PermissionDecision::block,
          std::move(*origin)};
}

bool may_navigate(std::string_view target_url, std::string_view committed_url, bool started_by_client,
                  const std::vector<std::string>& local_schemes) {
  // Targets outside the local schemes are always allowed here. A local target needs the client or
  // a local committed page, so a web page pointing at a local address is refused.
  if (!is_local(target_url, local_schemes)) return true;
  return started_by_client || is_local(committed_url, local_schemes);
}

}  // namespace orvik::platform::browsing
