#pragma once
// The channel family `__ORVIK_CHANNEL__`: its one command, `fetch`, hands a page the payload
// parked for it under the data id in the request header "Orvik-Channel-Id". Any page may call
// it (the grant check lets it through): it only ever reaches data parked for the calling document.

#include <memory>
#include <vector>

#include "bridge/command_family.hpp"

namespace orvik::bridge {

inline constexpr std::string_view channel_family_name = "__ORVIK_CHANNEL__";

class ChannelFamily final : public CommandFamily {
 public:
  std::string_view name() const override { return channel_family_name; }
  bool dispatch(FamilyCall& call) override;
};

// The families registered after the environment record: the channel family.
[[nodiscard]] std::vector<std::unique_ptr<CommandFamily>> channel_families();

}  // namespace orvik::bridge
