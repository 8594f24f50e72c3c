#pragma once
// A command family: native commands registered under one name (the text between "plugin:" and
// "|" in a command name), with an optional page initialization script and a one-time setup.

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "support/result.hpp"

namespace orvik::bridge {

class CommandFamily {
 public:
  virtual ~CommandFamily() = default;

  virtual std::string_view name() const = 0;
  // The family's page script, already filled; injected into every page in registration order.
  virtual std::optional<std::string> initialization_script() const { return std::nullopt; }

  // Gives the family its plugin setting. The setup action runs on the first call only.
  Status initialize(const boost::json::value& setting);
  bool is_set_up() const { return set_up_; }

 private:
  virtual Status setup(const boost::json::value& /*setting*/) { return {}; }
  bool set_up_ = false;
};

}  // namespace orvik::bridge
