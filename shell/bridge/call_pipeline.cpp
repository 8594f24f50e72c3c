/*
 * Runs each incoming call through admission and then the authority, with one classifier, invoke
 * key, authority and family registry shared by all calls. It also silences the key-mismatch report
 * for a call that arrives on another road after the same call was refused on the scheme road, so
 * that refusal is reported once.
 */
#include "bridge/call_pipeline.hpp"

#include <algorithm>
#include <iostream>
#include <ostream>

namespace orvik::bridge {

namespace {

// Enough to cover the calls a page has in flight when its scheme road fails.
constexpr std::size_t remembered_refusals = 64;

// Swallows what is written to it.
class NullStream final : public std::ostream {
 public:
  NullStream() : std::ostream(nullptr) {}
};

}  // namespace

CallPipeline::CallPipeline(const web::Flavour& flavour, const config::FrontendDist& frontend,
                           std::string invoke_key, PermissionData permissions,
                           const FamilyRegistry& families)
    : classifier_(flavour, frontend),
      invoke_key_(std::move(invoke_key)),
      authority_(std::move(permissions)),
      families_(families) {}

bool CallPipeline::is_resent_refusal(const CallRequest& request, const Caller& caller,
                                     Road road) const {
  // Only calls with a wrong key are remembered. A scheme-road refusal is stored by webview label,
  // callback and error ids, and the oldest entry goes once 64 are held.
  if (request.invoke_key == invoke_key_) return false;
  std::lock_guard lock(refusals_mutex_);
  if (road == Road::scheme) {
    scheme_refusals_.push_back({caller.webview_label, request.callback, request.error});
    if (scheme_refusals_.size() > remembered_refusals) scheme_refusals_.pop_front();
    return false;
  }
  auto found = std::ranges::find_if(scheme_refusals_, [&](const Refusal& refusal) {
    return refusal.callback == request.callback && refusal.error == request.error &&
           refusal.webview_label == caller.webview_label;
  });
  // Example: a scheme-road call from "main" with callback 7, error 8 and a bad key is stored and
  // reported. The same ids from "main" on another road find it, remove it, and write their report
  // to the null stream. Either way the call is dropped.
  if (found == scheme_refusals_.end()) return false;
  scheme_refusals_.erase(found);
  return true;
}

void CallPipeline::enter(CallRequest request, Caller caller, ResponderPtr responder, Road road,
                         std::ostream& diagnostics) const {
  NullStream silent;
  std::ostream& report = is_resent_refusal(request, caller, road) ? silent : diagnostics;
  auto origin = admit(classifier_, request, invoke_key_, *responder, report);
  if (!origin) return;  // a wrong key: dropped without any reply
  authority_.gate_and_dispatch(std::move(request), *origin, std::move(caller), families_, std::move(responder));
}

void CallPipeline::enter(CallRequest request, Caller caller, ResponderPtr responder,
                         Road road) const {
  enter(std::move(request), std::move(caller), std::move(responder), road, std::cerr);
}

}  // namespace orvik::bridge
