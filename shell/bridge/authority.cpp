/*
 * Decides from the loaded permission data whether a command may run for a caller, and hands
 * admitted family commands to their family. Lookups read the data under the authority's mutex.
 * gate_and_dispatch copies the matched grants and the application-manifest flag out under that
 * lock and releases it before the family registry is entered. The grants then travel with the call
 * to the family, and every rejection is an error reply on the call's responder.
 */
#include "bridge/authority.hpp"
#include "web/protocol.hpp"

#include <algorithm>

#include "bridge/command_family.hpp"

namespace orvik::bridge {

namespace {

constexpr std::string_view family_prefix = "plugin:";

// A local context matches local callers only; a remote context remote callers whose address
// matches its URL pattern.
bool origin_matches(const GrantContext& context, const CallOrigin& origin) {
  if (std::holds_alternative<LocalContext>(context)) return origin.is_local();
  const boost::urls::url* url = origin.remote_url();
  return url != nullptr && std::get<RemoteContext>(context).compiled.test(url->buffer());
}

bool any_label_matches(const std::vector<LabelGlob>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [&](const LabelGlob& pattern) { return pattern.matches(label); });
}

}  // namespace

// For example "plugin:window|title|x" gives family "window" and command "title", "plugin:window"
// gives family "window" and an empty command, and "ping" is not a family command.
CommandName split_command_name(std::string_view name) {
  if (!name.starts_with(family_prefix)) return {.is_family = false, .family = {}, .command = {}};
  const std::string_view rest = name.substr(family_prefix.size());
  const std::size_t first_bar = rest.find('|');
  if (first_bar == std::string_view::npos) return {.is_family = true, .family = rest, .command = {}};
  const std::string_view after = rest.substr(first_bar + 1);
  return {.is_family = true, .family = rest.substr(0, first_bar), .command = after.substr(0, after.find('|'))};
}

void RuntimeAuthority::load(PermissionData data) {
  std::lock_guard lock(mutex_);
  data_ = std::move(data);
}

std::optional<MatchedGrants> RuntimeAuthority::resolve(std::string_view command, std::string_view window_label,
                                                       std::string_view webview_label,
                                                       const CallOrigin& origin) const {
  std::lock_guard lock(mutex_);
  return resolve_locked(command, window_label, webview_label, origin);
}

std::optional<MatchedGrants> RuntimeAuthority::resolve_locked(std::string_view command,
                                                              std::string_view window_label,
                                                              std::string_view webview_label,
                                                              const CallOrigin& origin) const {
  // Both tables are keyed by the exact command text, so a command found in neither is refused.
  if (const auto denied = data_.denied.find(command); denied != data_.denied.end()) {
    const bool refused = std::ranges::any_of(
        denied->second, [&](const auto& entry) { return origin_matches(entry->context, origin); });
    if (refused) return std::nullopt;
  }
  const auto allowed = data_.allowed.find(command);
  if (allowed == data_.allowed.end()) return std::nullopt;
  MatchedGrants matched;
  for (const auto& entry : allowed->second) {
    if (!origin_matches(entry->context, origin)) continue;
    // An entry admits the caller when a webview pattern matches the webview label or a window
    // pattern matches the window label; an entry with both lists empty never matches.
    if (any_label_matches(entry->webview_patterns, webview_label) ||
        any_label_matches(entry->window_patterns, window_label)) {
      matched.push_back(entry);
    }
  }
  if (matched.empty()) return std::nullopt;
  return matched;
}

void RuntimeAuthority::gate_and_dispatch(CallRequest request, const CallOrigin& origin, Caller caller,
                                         const FamilyRegistry& families, ResponderPtr responder) const {
  std::optional<MatchedGrants> grants;
  bool application_manifest = false;
  {
    std::lock_guard lock(mutex_);
    grants = resolve_locked(request.command, caller.window_label, caller.webview_label, origin);
    application_manifest = data_.application_manifest;
  }

  const CommandName name = split_command_name(request.command);
  // Only a call from local content, with no application manifest loaded and without the "plugin:"
  // prefix, skips the grant check, and such a call then ends at the not-found reply below.
  const bool unchecked = origin.is_local() && !application_manifest && !name.is_family;
  if (!unchecked && request.command != web::channel_fetch_command && !grants) {
    responder->reply(CallReply::error("Command " + request.command + " not allowed by ACL"));
    return;
  }

  if (!name.is_family) {
    // This program has no commands of its own: its application command handler knows none.
    responder->reply(CallReply::error("Command " + request.command + " not found"));
    return;
  }

  const std::string family_name(name.family);
  // The responder pointer is copied into the call, so this function still holds it for the
  // rejections below; only the first reply on it gets through.
  FamilyCall call{.command = std::string(name.command),
                  .body = std::move(request.body),
                  .payload_text = std::move(request.payload_text),
                  .headers = std::move(request.headers),
                  .grants = std::move(grants),
                  .caller = std::move(caller),
                  .origin = origin,
                  .responder = responder};
  bool known = false;
  // found is false when no family has this name, and known stays false then too. known is also
  // false when the family's dispatch declines the command, which gives the two separate errors
  // below.
  const bool found = families.with_family(family_name, [&](CommandFamily& family) { known = family.dispatch(call); });
  // Rejections go out after the registry's lock is released.
  if (!found) {
    responder->reply(CallReply::error("plugin " + family_name + " not found"));
  } else if (!known) {
    responder->reply(CallReply::error("Command " + std::string(name.command) + " not found"));
  }
}

}  // namespace orvik::bridge
