#pragma once
// The argument shapes of the `event` family's commands, decoded from the call's payload.

#include <cstdint>

#include <boost/json/value.hpp>

#include "bridge/command_arguments.hpp"
#include "bridge/event_name.hpp"
#include "bridge/event_target.hpp"
#include "support/result.hpp"

namespace orvik::services::event {

// { event, target, handler }: `handler` is the page callback that takes the deliveries.
struct ListenArguments {
  bridge::EventName event;
  bridge::EventTarget target;
  std::uint32_t handler;
  [[nodiscard]] static Result<ListenArguments> decode(const bridge::CommandArguments& arguments);
};

// { event, eventId }
struct UnlistenArguments {
  bridge::EventName event;
  std::uint32_t event_id;
  [[nodiscard]] static Result<UnlistenArguments> decode(const bridge::CommandArguments& arguments);
};

// { event, payload? }: any JSON payload; none given is null.
struct EmitArguments {
  bridge::EventName event;
  boost::json::value payload;
  [[nodiscard]] static Result<EmitArguments> decode(const bridge::CommandArguments& arguments);
};

// { target, event, payload? }
struct EmitToArguments {
  bridge::EventTarget target;
  bridge::EventName event;
  boost::json::value payload;
  [[nodiscard]] static Result<EmitToArguments> decode(const bridge::CommandArguments& arguments);
};

}  // namespace orvik::services::event
