#pragma once
// A built-in family that so far brings only its page script; its commands arrive family by
// family, and until then each of its commands is answered "Command … not found".

#include <string>

#include "bridge/command_family.hpp"

namespace orvik::services {

class ScriptFamily final : public bridge::CommandFamily {
 public:
  ScriptFamily(std::string name, std::string script) : name_(std::move(name)), script_(std::move(script)) {}
  std::string_view name() const override { return name_; }
  std::optional<std::string> initialization_script() const override { return script_; }

 private:
  std::string name_;
  std::string script_;
};

}  // namespace orvik::services
