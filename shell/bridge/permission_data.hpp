#pragma once
// The permission data the authority works from: the manifests, the allowed and denied maps of
// resolved grants, the scope tables and the application-manifest flag. Loaded from the static
// tables that the build generates; nothing changes it while the program runs.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "bridge/grant_entry.hpp"
#include "bridge/permission_tables.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// Command key to its grant entries, ordered by key in byte order.
using GrantMap = std::map<std::string, MatchedGrants, std::less<>>;

// The values a scope admits and refuses, for commands that take scoped values.
struct ScopeEntry {
  std::vector<boost::json::value> allow;
  std::vector<boost::json::value> deny;
};

struct PermissionData {
  std::span<const ManifestRecord> manifests;  // static, in name order
  GrantMap allowed;
  GrantMap denied;
  std::map<std::uint64_t, ScopeEntry> scopes;  // by scope id
  bool application_manifest = false;
};

// Builds the maps from generated tables, compiling the URL patterns of remote grants. Fails with
// the pattern's error when one does not compile.
[[nodiscard]] Result<PermissionData> load_permission_data(const PermissionTables& tables);

// The permission data of this program.
[[nodiscard]] Result<PermissionData> program_permission_data();

}  // namespace orvik::bridge
