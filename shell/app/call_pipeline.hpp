#pragma once
// The call pipeline that both roads end in: admission (origin and invoke key), then the
// permission authority, which hands the call to its family or refuses it.

#include <string>

#include "bridge/authority.hpp"
#include "bridge/call_origin.hpp"
#include "bridge/family_registry.hpp"

namespace orvik::app {

class CallPipeline {
 public:
  CallPipeline(const platform::Flavour& flavour, const config::FrontendDist& frontend, std::string invoke_key,
               bridge::PermissionData permissions, const bridge::FamilyRegistry& families);

  // Runs one call that came through the web view `webview_label` of window `window_label`.
  void enter(bridge::CallRequest request, std::string window_label, std::string webview_label,
             bridge::ResponderPtr responder) const;

 private:
  bridge::OriginClassifier classifier_;
  std::string invoke_key_;
  bridge::RuntimeAuthority authority_;
  const bridge::FamilyRegistry& families_;
};

}  // namespace orvik::app
