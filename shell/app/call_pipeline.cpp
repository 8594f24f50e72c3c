/*
 * Runs every bridge call, from either road, in one fixed order. First, admit checks the request
 * against the origin classifier and the invoke key and yields its origin. Only then does the
 * runtime authority gate the call and hand it to a registered family. The family registry is held
 * by reference, so it must outlive the pipeline.
 */
#include "app/call_pipeline.hpp"

namespace orvik::app {

CallPipeline::CallPipeline(const platform::Flavour& flavour, const config::FrontendDist& frontend,
                           std::string invoke_key, bridge::PermissionData permissions,
                           const bridge::FamilyRegistry& families)
    : classifier_(flavour, frontend),
      invoke_key_(std::move(invoke_key)),
      authority_(std::move(permissions)),
      families_(families) {}

void CallPipeline::enter(bridge::CallRequest request, std::string window_label, std::string webview_label,
                         bridge::ResponderPtr responder) const {
  auto origin = bridge::admit(classifier_, request, invoke_key_, *responder);
  if (!origin) return;  // a wrong key: dropped without any reply
  authority_.gate_and_dispatch(std::move(request), *origin, std::move(window_label), std::move(webview_label),
                               families_, std::move(responder));
}

}  // namespace orvik::app
