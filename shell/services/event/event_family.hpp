#pragma once
// The `event` family: page subscriptions and emits on the application's event bus
// ("plugin:event|listen", "unlisten", "emit", "emit_to"), and the page script that releases a
// subscription's callback (`__ORVIK_EVENT_PLUGIN_INTERNALS__`).

#include <string>

#include "bridge/command_family.hpp"
#include "bridge/event_bus.hpp"

namespace orvik::services {

class EventFamily final : public bridge::CommandFamily, public bridge::EventBusClient {
 public:
  EventFamily();

  std::string_view name() const override { return "event"; }
  std::optional<std::string> initialization_script() const override { return script_; }
  // Takes the four commands and runs them on the task runtime.
  bool dispatch(bridge::FamilyCall& call) override;
  void attach_event_bus(bridge::EventBus& bus, Spawn spawn) override;

 private:
  std::string script_;
  bridge::EventBus* bus_ = nullptr;
  Spawn spawn_;
};

// Runs one command of the family on `bus` and replies (exposed for tests that run it in place).
void run_event_command(bridge::EventBus& bus, const bridge::FamilyCall& call);

}  // namespace orvik::services
