#pragma once
// Whose request a page's request is. Requests (permissions, the device list, a blank new window)
// and remembered settings (zoom) belong to the document that is showing: the last address the
// main frame committed. The address the web view reports is the one it is loading, which a page
// can point at another site (a redirect to it) while it still shows itself; a request made while
// the two disagree is nobody's and is refused.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/browsing/permission_answers.hpp"

namespace orvik::platform::browsing {

// The origin of `committed_url` when `active_url` has that same origin; nothing before anything
// committed, for an address without an origin, or while the view is on its way elsewhere.
std::optional<std::string> showing_origin(std::string_view committed_url, std::string_view active_url);

// The web (http, https) origin of `committed_url` when `active_url` has that same origin;
// nothing for a page that is not a web page, before anything committed, or while the view is
// on its way to another origin.
std::optional<std::string> showing_web_origin(std::string_view committed_url, std::string_view active_url);

enum class PermissionDecision { allow, block, ask };

struct PermissionVerdict {
  PermissionDecision decision;
  // The origin answered for (and to ask about and remember under); empty when refused outright.
  std::string origin;
};

using StoredAnswer = std::function<std::optional<PermissionAnswer>(std::string_view origin)>;

// A permission request of the showing page: the remembered answer of its origin, else asked;
// refused outright when the request belongs to no web origin (see showing_web_origin).
PermissionVerdict decide_permission(std::string_view committed_url, std::string_view active_url,
                                    const StoredAnswer& stored);

// Local content (the client's own schemes) is opened by the client itself (its start page, the
// offline page it shows) or by local content; a navigation of the main frame or of any frame
// to it is refused while the main frame shows anything else (a web page, above all). `schemes`
// are the client's scheme names, without "://".
bool may_navigate(std::string_view target_url, std::string_view committed_url, bool started_by_client,
                  const std::vector<std::string>& local_schemes);

}  // namespace orvik::platform::browsing
