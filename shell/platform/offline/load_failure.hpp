#pragma once
// Why a web view's page failed to load, in the backend-neutral terms the offline rules need. The
// backend maps its engine's errors onto these kinds and keeps the engine's own text for the user.

#include <string>
#include <string_view>

namespace orvik::platform {

enum class LoadFailureKind {
  cancelled,            // another navigation replaced this one, or the user stopped it
  name_resolution,      // the host name did not resolve
  connection_refused,
  connection_reset,     // the connection closed or broke before an answer
  timed_out,
  network_unreachable,  // no route: the machine is offline
  tls,                  // the secure connection could not be set up or its certificate is not trusted
  transport,            // any other failure to talk to the site
  policy,               // the engine or the shell chose not to show the answer (a download, say)
  other,                // plug-ins, media and anything not about reaching the site
};

struct LoadFailure {
  std::string url;      // the address that failed
  LoadFailureKind kind;
  std::string message;  // the engine's text, shown in small print
};

// True when the site could not be reached at all. An HTTP error status is not a load failure:
// the site answered, and its page is shown as it is.
bool is_unreachable(LoadFailureKind kind);

// True for http and https addresses, the only ones whose failure the offline page covers.
bool is_web_address(std::string_view url);

}  // namespace orvik::platform
