#pragma once
// Where a call comes from: local content of this program, or a remote page. Decided afresh for
// every call from the caller's address (the "Origin" header on the scheme road, the posting
// document's address on the posting road), and proven to come from a page this process prepared
// by the invoke key.

#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "bridge/call.hpp"
#include "config/config_record.hpp"
#include "web/flavour.hpp"

namespace orvik::bridge {

class CallOrigin {
 public:
  static CallOrigin local() { return CallOrigin(); }
  static CallOrigin remote(boost::urls::url url) { return CallOrigin(std::move(url)); }

  bool is_local() const { return !remote_url_.has_value(); }
  bool is_remote() const { return remote_url_.has_value(); }
  // The caller's address; only a remote origin has one.
  const boost::urls::url* remote_url() const { return remote_url_ ? &*remote_url_ : nullptr; }

 private:
  CallOrigin() = default;
  explicit CallOrigin(boost::urls::url url) : remote_url_(std::move(url)) {}
  std::optional<boost::urls::url> remote_url_;
};

// Decides whether an address is local content. An address is local when
// - it is on the app scheme's own origin: windows flavour, scheme "http" or "https" and the
//   domain "orvik.localhost" (any port); unix flavour, scheme "orvik" and host "localhost";
// - or it has the scheme, host and port of the base URL (the front end's address when the front
//   end is a URL, otherwise the app scheme's origin);
// - or it is on the origin of a custom scheme the application registered: windows flavour,
//   "http"/"https" on the domain NAME.localhost; unix flavour, scheme NAME on host "localhost".
// An address whose host is an IP address, or that has no host, is never local by the first or
// the last rule.
class OriginClassifier {
 public:
  OriginClassifier(const web::Flavour& flavour, const config::FrontendDist& frontend);

  [[nodiscard]] bool is_local(boost::urls::url_view address) const;
  [[nodiscard]] CallOrigin classify(const boost::urls::url& address) const;

  // A scheme the application registers with the web engine besides the app and bridge schemes.
  void register_custom_scheme_name(std::string name);

 private:
  bool on_app_scheme_origin(boost::urls::url_view address) const;
  bool on_base_url(boost::urls::url_view address) const;
  bool on_custom_scheme_origin(boost::urls::url_view address) const;

  const web::Flavour* flavour_;
  // The base URL: the front end's address when it is a URL, otherwise the app scheme's origin
  // (on the windows flavour http or https, as the classified address).
  boost::urls::url app_origin_http_;
  boost::urls::url app_origin_https_;
  std::optional<boost::urls::url> frontend_url_;
  mutable std::mutex custom_schemes_mutex_;
  std::vector<std::string> custom_scheme_names_;
};

// The first steps of the call pipeline: classifies the call's origin URL and compares its invoke
// key with `process_key`, byte for byte. On a mismatch one line that reports the received key
// (never the process's own) goes to `diagnostics`, the responder is released without a reply and
// the result is empty: no command runs and nothing answers the page.
[[nodiscard]] std::optional<CallOrigin> admit(const OriginClassifier& classifier, const CallRequest& request,
                                              std::string_view process_key, Responder& responder,
                                              std::ostream& diagnostics);
// The same, writing to standard error.
[[nodiscard]] std::optional<CallOrigin> admit(const OriginClassifier& classifier, const CallRequest& request,
                                              std::string_view process_key, Responder& responder);

}  // namespace orvik::bridge
