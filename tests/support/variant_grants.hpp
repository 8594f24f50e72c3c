#pragma once
// Grants of a test or benchmark client variant, merged into the program's permission data. A
// grant table that does not load is a broken test build: it stops the client at once with the
// reason, instead of leaving its pages to be refused for no visible cause.

#include <cstdio>
#include <cstdlib>
#include <span>

#include "bridge/permission_data.hpp"
#include "bridge/permission_tables.hpp"

namespace orvik::test_support {

inline void merge_variant_grants(bridge::PermissionData& permissions, std::span<const bridge::GrantRecord> grants) {
  const bridge::PermissionTables tables{.manifests = {}, .allowed = grants, .denied = {}, .application_manifest = false};
  auto data = bridge::load_permission_data(tables);
  if (!data) {
    std::fprintf(stderr, "the variant's grants do not load: %s\n", data.error().c_str());
    std::abort();
  }
  for (auto& [command, entries] : data->allowed) {
    auto& target = permissions.allowed[command];
    target.insert(target.end(), entries.begin(), entries.end());
  }
}

}  // namespace orvik::test_support
