#pragma once
// The command families this program registers, in registration order.

#include <memory>
#include <vector>

#include "bridge/command_family.hpp"
#include "platform/flavour.hpp"

namespace orvik::services {

using Families = std::vector<std::unique_ptr<bridge::CommandFamily>>;

// path, event, window, … in the order their page scripts are injected.
Families builtin_families(const platform::Flavour& flavour);

}  // namespace orvik::services
