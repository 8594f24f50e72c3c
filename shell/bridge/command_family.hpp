#pragma once
// A command family: native commands registered under one name (the text between "plugin:" and
// "|" in a command name), with an optional page initialization script and a one-time setup.
// The program's own families are tables (bridge/table_family.hpp); a family that needs to take
// its calls by hand (the channel transport's, a test's stand-in) overrides `dispatch` itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/call.hpp"
#include "bridge/call_origin.hpp"
#include "bridge/caller.hpp"
#include "bridge/channel.hpp"
#include "bridge/command_arguments.hpp"
#include "bridge/grant_entry.hpp"
#include "web/http.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// One admitted call as a family receives it.
struct FamilyCall {
  std::string command;  // the family command: the text after "|" ("title")
  CallBody body;
  PayloadText payload_text;
  web::HttpHeaders headers;
  // The grant entries that admitted the call; nothing for the one command that needs no grant.
  std::optional<MatchedGrants> grants;
  Caller caller;
  CallOrigin origin;
  ResponderPtr responder;

  // The argument reader of this call; it reads `body` in place, so make it where the call lives.
  [[nodiscard]] CommandArguments arguments() const { return {command, body, &payload_text}; }
  // The native end of the caller's channel `id`; fails when the caller's document is unknown.
  [[nodiscard]] Result<ArgumentChannel> open_channel(CallbackId id) const;
  void reply(CallReply reply) const { responder->reply(std::move(reply)); }
  void reject(std::string message) const { reply(CallReply::error(std::move(message))); }
};

class CommandFamily {
 public:
  virtual ~CommandFamily() = default;

  virtual std::string_view name() const = 0;
  // The family's page script, already filled; injected into every page in registration order.
  virtual std::optional<std::string> initialization_script() const { return std::nullopt; }

  // Takes an admitted call: true when the family provides `call.command`, and from then on the
  // family owns the reply (it may move the call away and answer later, from any thread). False
  // when it does not know the command; the caller then answers "Command {} not found".
  // Runs under the family registry's lock: it must return promptly and must not call back into
  // the registry or wait on work that does. A family without commands keeps this default.
  virtual bool dispatch(FamilyCall& /*call*/) { return false; }
  // The commands the family declares in a table; none for a family that dispatches by hand.
  virtual std::vector<std::string_view> command_names() const { return {}; }

  // Gives the family its plugin setting. The setup action runs on the first call only.
  Status initialize(const boost::json::value& setting);
  bool is_set_up() const { return set_up_; }

 private:
  virtual Status setup(const boost::json::value& /*setting*/) { return {}; }
  bool set_up_ = false;
};

}  // namespace orvik::bridge
