#pragma once
// The permission data as the build leaves it: static tables of the family manifests and of the
// grants already resolved from the program's capability. A generated source defines
// program_permission_tables(); nothing here is parsed or resolved when the program runs.

#include <span>
#include <string_view>

namespace orvik::bridge {

// One permission of a manifest: the family commands it allows or denies (never both here).
struct PermissionRecord {
  std::string_view identifier;  // "allow-set-title", without the manifest name
  std::span<const std::string_view> allowed_commands;
  std::span<const std::string_view> denied_commands;
};

// A named set of permissions. A member without ":" names a permission or set of the same
// manifest; a member with ":" is a full identifier ("core:window:default").
struct PermissionSetRecord {
  std::string_view identifier;  // "default"
  std::span<const std::string_view> members;
};

struct ManifestRecord {
  std::string_view name;  // "core", "core:window"
  std::span<const PermissionRecord> permissions;  // in identifier order
  std::span<const PermissionSetRecord> sets;      // in identifier order
};

// One resolved grant (or denial) of one command key.
struct GrantRecord {
  std::string_view command;  // the full command key, "plugin:window|title"
  bool remote = false;
  std::string_view url_pattern;  // the remote context's pattern; empty for local content
  std::span<const std::string_view> window_patterns;
  std::span<const std::string_view> webview_patterns;
};

struct PermissionTables {
  std::span<const ManifestRecord> manifests;  // in name order
  std::span<const GrantRecord> allowed;       // in command key order, one record per entry
  std::span<const GrantRecord> denied;        // in command key order, one record per entry
  bool application_manifest = false;          // the application declares its own commands
};

// The tables of this program, generated at build time from the family data file.
const PermissionTables& program_permission_tables();

}  // namespace orvik::bridge
