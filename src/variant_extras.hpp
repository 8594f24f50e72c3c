#pragma once
// What a client variant adds to the product: a test or benchmark build registers command families
// of its own, and the grants that let its pages call them. Every client executable links exactly
// one definition of these functions; the product's (variant_extras_none.cpp) adds nothing.

#include <memory>
#include <vector>

#include "bridge/command_family.hpp"
#include "bridge/permission_data.hpp"
#include "web/flavour.hpp"

namespace orvik {

// Registered after the built-in families, in this order.
std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& flavour);

// Adds the grants of those families to the program's permission data.
void add_variant_grants(bridge::PermissionData& permissions);

}  // namespace orvik
