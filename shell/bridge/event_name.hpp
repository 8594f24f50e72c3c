#pragma once
// Event names: texts made only of letters and digits of any script and the four marks "-", "/",
// ":" and "_" ("orvik://resize", "user-saved", "заказ_2"). The rule also keeps a name safe to
// write between single quotes into a page script.

#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "support/result.hpp"

namespace orvik::bridge {

inline constexpr std::string_view invalid_event_name_message =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// True when every character of the UTF-8 text `name` passes the rule (the empty name does).
[[nodiscard]] bool is_valid_event_name(std::string_view name);

// A name that passed the rule.
class EventName {
 public:
  // Fails with `invalid_event_name_message`.
  [[nodiscard]] static Result<EventName> parse(std::string_view name);

  const std::string& text() const { return text_; }
  friend bool operator==(const EventName&, const EventName&) = default;

 private:
  explicit EventName(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The argument decoder: a JSON string that passes the rule.
[[nodiscard]] Result<EventName> decode_event_name(const boost::json::value& value);

}  // namespace orvik::bridge
