#pragma once
// The call pipeline that both roads end in: admission (origin and invoke key), then the
// permission authority, which hands the call to its family or refuses it.

#include <deque>
#include <iosfwd>
#include <mutex>
#include <string>
#include <utility>

#include "bridge/authority.hpp"
#include "bridge/call_origin.hpp"
#include "bridge/caller.hpp"
#include "bridge/family_registry.hpp"

namespace orvik::bridge {

enum class Road { scheme, posting };

class CallPipeline {
 public:
  CallPipeline(const web::Flavour& flavour, const config::FrontendDist& frontend, std::string invoke_key,
               PermissionData permissions, const FamilyRegistry& families);

  // Runs one call that came by `road` from `caller`. A call with a wrong invoke key is dropped
  // with one line on `diagnostics`.
  void enter(CallRequest request, Caller caller, ResponderPtr responder, Road road,
             std::ostream& diagnostics) const;
  // The same, with the diagnostics on standard error.
  void enter(CallRequest request, Caller caller, ResponderPtr responder, Road road) const;

 private:
  // A call dropped on the scheme road fails the page's request there, and the page sends the same
  // call again by posting: that second attempt is the same call and reports nothing new.
  bool is_resent_refusal(const CallRequest& request, const Caller& caller, Road road) const;

  OriginClassifier classifier_;
  std::string invoke_key_;
  RuntimeAuthority authority_;
  const FamilyRegistry& families_;

  struct Refusal {
    std::string webview_label;
    CallbackId callback = 0;
    CallbackId error = 0;
  };
  mutable std::mutex refusals_mutex_;
  mutable std::deque<Refusal> scheme_refusals_;  // the latest few only
};

}  // namespace orvik::bridge
