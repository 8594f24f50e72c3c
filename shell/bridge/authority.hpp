#pragma once
// The permission authority: decides whether a call may run for its caller, and routes an admitted
// call to the command family that implements it.
//
// Two locks take part and are never held together: the authority's own, for the lookup of the
// grants only, and the family registry's, while a family takes the call.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "bridge/call_origin.hpp"
#include "bridge/caller.hpp"
#include "bridge/family_registry.hpp"
#include "bridge/grant_entry.hpp"
#include "bridge/permission_data.hpp"

namespace orvik::bridge {

// The one command that passes without a grant: fetching parked channel data.

// A command name split into family and family command. "plugin:window|title" is the family
// command "title" of the family "window"; a name without the "plugin:" prefix is an application
// command.
struct CommandName {
  bool is_family = false;
  std::string_view family;   // up to the first "|" (all of the rest when there is none)
  std::string_view command;  // between the first and the second "|"; empty without a "|"
};
[[nodiscard]] CommandName split_command_name(std::string_view name);

class RuntimeAuthority {
 public:
  // Without data every checked call is refused.
  RuntimeAuthority() = default;
  explicit RuntimeAuthority(PermissionData data) : data_(std::move(data)) {}

  // Replaces the permission data.
  void load(PermissionData data);

  // The grant entries that admit `command` for this caller, or nothing. A denial whose context
  // matches the origin wins whatever the labels.
  [[nodiscard]] std::optional<MatchedGrants> resolve(std::string_view command, std::string_view window_label,
                                                     std::string_view webview_label, const CallOrigin& origin) const;

  // Checks the call and hands it to its family, or rejects it with an error reply on `responder`.
  // A family that takes the call owns the reply from then on.
  void gate_and_dispatch(CallRequest request, const CallOrigin& origin, Caller caller, const FamilyRegistry& families,
                         ResponderPtr responder) const;

 private:
  std::optional<MatchedGrants> resolve_locked(std::string_view command, std::string_view window_label,
                                              std::string_view webview_label, const CallOrigin& origin) const;

  mutable std::mutex mutex_;
  PermissionData data_;
};

}  // namespace orvik::bridge
