// The product adds no families and no grants of its own.
#include "variant_extras.hpp"

namespace orvik {

std::vector<std::unique_ptr<bridge::CommandFamily>> variant_families(const web::Flavour& /*flavour*/) {
  return {};
}

void add_variant_grants(bridge::PermissionData& /*permissions*/) {}

}  // namespace orvik
