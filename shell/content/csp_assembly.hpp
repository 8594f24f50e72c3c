#pragma once
// The per-response content security policy of a locally served HTML page: the configured policy
// taken apart into directives, fresh nonces written into the page in place of its nonce
// placeholders, and a nonce source for each of them plus the page's hash sources added to
// "script-src" and "style-src".

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "config/config_record.hpp"
#include "content/asset_source.hpp"
#include "support/random.hpp"

namespace orvik::content {

inline constexpr std::string_view script_nonce_placeholder = "__ORVIK_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_placeholder = "__ORVIK_STYLE_NONCE__";

struct AssembledPage {
  std::string html;    // the page with every non-exempt placeholder replaced by its nonce
  std::string policy;  // the "Content-Security-Policy" header value for this one response
};

// The configured policy taken apart into directives. The configuration does not change while
// the program runs, so a web view's handler splits it once and every response starts from a
// copy. Directives keep the order of their first appearance in a policy text, or the map's order
// for a configured map; a later occurrence of a name replaces the earlier one's sources.
class SplitPolicy {
 public:
  using Directives = std::vector<std::pair<std::string, config::CspSources>>;

  explicit SplitPolicy(const config::ContentSecurityPolicy& policy);
  const Directives& directives() const { return directives_; }

 private:
  Directives directives_;
};

// `hashes` are the page's hash sources in table order (AssetSource::hashes_for). Eight random
// bytes are drawn per nonce, all script nonces before all style nonces.
[[nodiscard]] AssembledPage assemble_csp(std::string html, std::span<const PolicyHash> hashes,
                                         const SplitPolicy& policy,
                                         const config::CspModificationExemption& exemption,
                                         const RandomFill& random);

// The same for a policy not split beforehand.
[[nodiscard]] AssembledPage assemble_csp(std::string html, std::span<const PolicyHash> hashes,
                                         const config::ContentSecurityPolicy& policy,
                                         const config::CspModificationExemption& exemption,
                                         const RandomFill& random);

}  // namespace orvik::content
