// Requests credited to the document that is showing, and local content kept from web pages.

#include <gtest/gtest.h>

#include <map>

#include "platform/browsing/showing_page.hpp"

namespace orvik::platform::browsing {
namespace {

// live and third are full page addresses, and the _origin constants are the scheme and host that
// permission answers are stored under.
constexpr const char* live = "https://rivo.example/app";
constexpr const char* live_origin = "https://rivo.example";
constexpr const char* third = "https://third.example/page";
constexpr const char* third_origin = "https://third.example";

// A look-up happens only when the committed and active documents share one https origin, with the
// host lower-cased and port 443 dropped. A stored answer decides, and none gives ask. Differing,
// empty, about:blank, port 8443, http, orvik and data documents are blocked without a look-up.
TEST(ShowingPage, APermissionRequestIsDecidedByTheCommittedOriginAndRefusedWhileTheViewLeavesIt) {
  struct Case {
    std::string committed;
    std::string active;
    std::map<std::string, PermissionAnswer> stored;
    PermissionDecision decision;
    std::string origin;  // answered for; empty: refused without a look-up
  };
  using enum PermissionDecision;
  const auto allow_live = std::map<std::string, PermissionAnswer>{{live_origin, PermissionAnswer::allow}};
  const std::vector<Case> cases = {
      {live, live, allow_live, allow, live_origin},
      {live, "https://rivo.example/other#x", {}, ask, live_origin},
      {live, live, {{live_origin, PermissionAnswer::block}}, block, live_origin},
      {"https://RIVO.example:443/app", "https://rivo.example/", allow_live, allow, live_origin},
      // A third party redirecting itself to the live platform: the view already names the
      // platform, the third party still shows. Neither the platform's answer nor a new one.
      {third, "https://rivo.example/?src=desktop", allow_live, block, ""},
      {third, "https://third.example/redirect", allow_live, ask, third_origin},
      {third, third, {{third_origin, PermissionAnswer::allow}}, allow, third_origin},
      // The platform navigating away to a third party: its request is not the third party's.
      {live, third, {{third_origin, PermissionAnswer::allow}}, block, ""},
      {"", live, allow_live, block, ""},
      {live, "", allow_live, block, ""},
      {live, "about:blank", allow_live, block, ""},
      {"http://rivo.example/app", live, allow_live, block, ""},
      {"https://rivo.example:8443/", live, allow_live, block, ""},
      {"orvik://localhost/index.html", "orvik://localhost/index.html", {{"orvik://localhost", PermissionAnswer::allow}},
       block, ""},
      {"data:text/html,x", "data:text/html,x", allow_live, block, ""},
  };
  for (const auto& [committed, active, stored, decision, origin] : cases) {
    std::vector<std::string> looked_up;
    // Records every origin asked about, so the check below can prove whether a look-up happened
    // and for which origin.
    const auto verdict = decide_permission(committed, active, [&](std::string_view asked) {
      looked_up.emplace_back(asked);
      auto found = stored.find(std::string(asked));
      return found == stored.end() ? std::nullopt : std::optional(found->second);
    });
    SCOPED_TRACE(committed + " showing, " + active + " active");
    EXPECT_EQ(verdict.decision, decision);
    EXPECT_EQ(verdict.origin, origin);
    // At most one look-up per request, and only for the origin the verdict names.
    EXPECT_EQ(looked_up, origin.empty() ? std::vector<std::string>{} : std::vector<std::string>{origin});
  }
}

// A target whose scheme is a registered name, matched ignoring case, is allowed only when the
// client asks or the committed page is itself orvik. An empty or about:blank page does not count.
// Every other target in the table, including "orvikx", is allowed.
TEST(ShowingPage, OnlyTheClientAndLocalPagesOpenLocalContent) {
  const std::vector<std::string> schemes = {"orvik", "ipc"};
  struct Case {
    std::string target;
    std::string committed;
    bool by_client;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"orvik://localhost/offline.html#error=forged", live, false, false},
      {"ORVIK://localhost/index.html", live, false, false},
      {"ipc://localhost/plugin%3Awindow%7Ctitle", live, false, false},
      {"orvik://localhost/index.html", "", false, false},
      {"orvik://localhost/index.html", "about:blank", false, false},
      {"orvik://localhost/offline.html#url=x", live, true, true},
      {"orvik://localhost/index.html", "", true, true},
      {"orvik://localhost/page.html", "orvik://localhost/index.html", false, true},
      {"orvik://localhost/offline.html#error=e", "orvik://localhost/offline.html#error=d", false, true},
      {live, "orvik://localhost/offline.html", false, true},
      {third, live, false, true},
      {"about:blank", live, false, true},
      {"orvikx://localhost/", live, false, true},
  };
  for (const auto& [target, committed, by_client, allowed] : cases) {
    // The message names the target, the committed page and whether the client asked, which
    // together identify the row.
    EXPECT_EQ(may_navigate(target, committed, by_client, schemes), allowed)
        << target << " while " << committed << " shows" << (by_client ? ", by the client" : "");
  }
}

}  // namespace
}  // namespace orvik::platform::browsing
