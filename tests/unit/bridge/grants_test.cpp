// The permission tables the build generates for this program: the ten manifests, their
// permissions and default sets, and the 92 grants resolved from the capability.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/permission_data.hpp"
#include "bridge/permission_tables.hpp"

namespace orvik::bridge {
namespace {

// Turns each glob back into its pattern text, so the loaded entries can be compared with plain
// string lists.
std::vector<std::string> grant_pattern_texts(const std::vector<LabelGlob>& globs) {
  std::vector<std::string> texts;
  for (const LabelGlob& glob : globs) texts.push_back(glob.pattern());
  return texts;
}

// Copies the views into owned strings so that whole lists compare with EXPECT_EQ against string
// literals.
std::vector<std::string> strings(std::span<const std::string_view> items) { return {items.begin(), items.end()}; }

// Searches the manifests in a linear scan by exact name and returns nullptr when none matches.
// Callers assert non-null before dereferencing.
const ManifestRecord* find_manifest(std::string_view name) {
  for (const ManifestRecord& manifest : program_permission_tables().manifests) {
    if (manifest.name == name) return &manifest;
  }
  return nullptr;
}

const PermissionRecord* find_permission(const ManifestRecord& manifest, std::string_view identifier) {
  for (const PermissionRecord& permission : manifest.permissions) {
    if (permission.identifier == identifier) return &permission;
  }
  return nullptr;
}

// Gives an empty list both for an unknown manifest and for one without a "default" set. A test
// that expects a non-empty list then fails on the comparison instead of crashing.
std::vector<std::string> default_set(std::string_view manifest_name) {
  const ManifestRecord* manifest = find_manifest(manifest_name);
  if (manifest == nullptr) return {};
  for (const PermissionSetRecord& set : manifest->sets) {
    if (set.identifier == "default") return strings(set.members);
  }
  return {};
}

// Takes the text between the first ':' and the first '|'. For "plugin:window|title", start is 7
// and '|' is at 13, so substr(7, 6) gives "window".
std::string family_of(std::string_view command_key) {
  const auto start = command_key.find(':') + 1;
  return std::string(command_key.substr(start, command_key.find('|') - start));
}

TEST(ProgramGrants, TenManifestsInNameOrder) {
  std::vector<std::string> names;
  for (const ManifestRecord& manifest : program_permission_tables().manifests) names.emplace_back(manifest.name);
  EXPECT_EQ(names, (std::vector<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                             "core:resources", "core:tray", "core:webview", "core:window"}));
}

// The core manifest holds no permissions of its own, only one set whose members name the other
// nine manifests' default sets.
TEST(ProgramGrants, CoreDefaultHoldsTheNineFamilySetsInOrder) {
  const ManifestRecord* core = find_manifest("core");
  ASSERT_NE(core, nullptr);
  EXPECT_TRUE(core->permissions.empty());
  ASSERT_EQ(core->sets.size(), 1U);
  EXPECT_EQ(default_set("core"),
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
}

// Every command has exactly an allow- and a deny- permission, each naming that one command.
TEST(ProgramGrants, EveryCommandHasAllowAndDenyPermissions) {
  // These are commands per manifest. Core is left out because it has no commands.
  const std::map<std::string, std::size_t> command_counts = {
      {"core:app", 16}, {"core:event", 4},  {"core:image", 5},    {"core:menu", 22},  {"core:path", 8},
      {"core:resources", 1}, {"core:tray", 12}, {"core:webview", 18}, {"core:window", 79}};
  for (const auto& [name, commands] : command_counts) {
    SCOPED_TRACE(name);
    const ManifestRecord* manifest = find_manifest(name);
    ASSERT_NE(manifest, nullptr);
    // There are two permissions per command, one allow- and one deny-.
    EXPECT_EQ(manifest->permissions.size(), 2 * commands);
    std::set<std::string> allowed;
    std::set<std::string> denied;
    for (const PermissionRecord& permission : manifest->permissions) {
      const std::string identifier(permission.identifier);
      const bool allows = identifier.starts_with("allow-");
      ASSERT_TRUE(allows || identifier.starts_with("deny-")) << identifier;
      // An allow- permission must name its command only in allowed_commands, and a deny-
      // permission only in denied_commands. The other list must stay empty.
      const auto& commands_named = allows ? permission.allowed_commands : permission.denied_commands;
      const auto& other_side = allows ? permission.denied_commands : permission.allowed_commands;
      ASSERT_EQ(commands_named.size(), 1U) << identifier;
      EXPECT_TRUE(other_side.empty()) << identifier;
      // The identifier must spell its command with '-' for '_'. For example, "is_always_on_top"
      // becomes "is-always-on-top", which must equal the text after the first '-' of
      // "allow-is-always-on-top".
      std::string expected_suffix(commands_named[0]);
      std::replace(expected_suffix.begin(), expected_suffix.end(), '_', '-');
      EXPECT_EQ(identifier.substr(identifier.find('-') + 1), expected_suffix);
      (allows ? allowed : denied).insert(std::string(commands_named[0]));
    }
    // Equal sets mean each command allowed by some permission is also denied by one, and the
    // reverse. With the size check above, no command appears twice.
    EXPECT_EQ(allowed, denied);
    EXPECT_EQ(allowed.size(), commands);
    // Held in identifier order.
    EXPECT_TRUE(std::ranges::is_sorted(manifest->permissions, {}, &PermissionRecord::identifier));
  }

  // These spot checks tie one known identifier to its exact command in each direction.
  const ManifestRecord* window = find_manifest("core:window");
  ASSERT_NE(window, nullptr);
  const PermissionRecord* on_top = find_permission(*window, "allow-is-always-on-top");
  ASSERT_NE(on_top, nullptr);
  EXPECT_EQ(strings(on_top->allowed_commands), std::vector<std::string>{"is_always_on_top"});
  const PermissionRecord* deny_title = find_permission(*window, "deny-set-title");
  ASSERT_NE(deny_title, nullptr);
  EXPECT_EQ(strings(deny_title->denied_commands), std::vector<std::string>{"set_title"});
}

TEST(ProgramGrants, FamilyDefaultSetsKeepTheirOwnOrder) {
  EXPECT_EQ(default_set("core:app"),
            (std::vector<std::string>{"allow-version", "allow-name", "allow-orvik-version", "allow-identifier",
                                      "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
                                      "allow-supports-multiple-windows"}));
  EXPECT_EQ(default_set("core:event"),
            (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  EXPECT_EQ(default_set("core:webview"),
            (std::vector<std::string>{"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                                      "allow-internal-toggle-devtools"}));
  // Only three positions of the 28 window defaults are pinned: the first, the eighteenth and the
  // last.
  const auto window = default_set("core:window");
  ASSERT_EQ(window.size(), 28U);
  EXPECT_EQ(window.front(), "allow-get-all-windows");
  EXPECT_EQ(window[17], "allow-title");
  EXPECT_EQ(window.back(), "allow-internal-toggle-maximize");
  // These sizes equal the command counts of the same families in the test above. The window,
  // webview and app defaults hold fewer members than their families have commands.
  const std::map<std::string, std::size_t> sizes = {{"core:image", 5}, {"core:menu", 22}, {"core:path", 8},
                                                    {"core:resources", 1}, {"core:tray", 12}};
  for (const auto& [name, size] : sizes) EXPECT_EQ(default_set(name).size(), size) << name;
}

// The expected count is the sum of the default set sizes: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28 =
// 92.
TEST(ProgramGrants, NinetyTwoLocalGrantsForTheWindowMainInKeyOrder) {
  const PermissionTables& tables = program_permission_tables();
  ASSERT_EQ(tables.allowed.size(), 92U);
  EXPECT_TRUE(tables.denied.empty());
  EXPECT_FALSE(tables.application_manifest);

  std::map<std::string, std::size_t> per_family;
  std::string previous;
  for (const GrantRecord& grant : tables.allowed) {
    const std::string key(grant.command);
    SCOPED_TRACE(key);
    // The loop starts with an empty string, so the first key only has to be non-empty. A strict
    // less-than on each later key also rules out duplicate keys.
    EXPECT_LT(previous, key);  // byte order, one record per key
    previous = key;
    EXPECT_TRUE(key.starts_with("plugin:"));
    EXPECT_FALSE(grant.remote);
    EXPECT_TRUE(grant.url_pattern.empty());
    EXPECT_EQ(strings(grant.window_patterns), std::vector<std::string>{"main"});
    EXPECT_TRUE(grant.webview_patterns.empty());
    // Per-family counts must match the default set sizes checked above, such as 4 for webview out
    // of its 18 commands.
    ++per_family[family_of(key)];
  }
  EXPECT_EQ(per_family, (std::map<std::string, std::size_t>{{"app", 8}, {"event", 4}, {"image", 5}, {"menu", 22},
                                                             {"path", 8}, {"resources", 1}, {"tray", 12},
                                                             {"webview", 4}, {"window", 28}}));
}

// The grants are exactly the members of the nine family default sets, and nothing else.
TEST(ProgramGrants, GrantsAreTheExpandedDefaultSets) {
  // This rebuilds the grant keys independently from the permission tables, so the generated grants
  // are checked against the sets they come from.
  std::set<std::string> expected;
  for (const std::string& family_set : default_set("core")) {
    // For example, "core:window:default" loses its last ':' part and becomes manifest
    // "core:window", and dropping "core:" leaves the family "window".
    const std::string manifest = family_set.substr(0, family_set.rfind(':'));
    const std::string family = manifest.substr(std::string("core:").size());
    for (const std::string& member : default_set(manifest)) {
      const ManifestRecord* record = find_manifest(manifest);
      ASSERT_NE(record, nullptr);
      const PermissionRecord* permission = find_permission(*record, member);
      ASSERT_NE(permission, nullptr) << member;
      // Only allowed_commands feed the keys. A default member that denied a command would
      // therefore add no key here.
      for (std::string_view command : permission->allowed_commands) {
        expected.insert("plugin:" + family + "|" + std::string(command));
      }
    }
  }
  std::set<std::string> granted;
  for (const GrantRecord& grant : program_permission_tables().allowed) granted.emplace(grant.command);
  EXPECT_EQ(granted, expected);
  // Reading a window title is granted but setting it is not. The tray's set_title is granted
  // because it belongs to the tray default set.
  EXPECT_TRUE(granted.contains("plugin:window|title"));
  EXPECT_TRUE(granted.contains("plugin:tray|set_title"));
  EXPECT_FALSE(granted.contains("plugin:window|set_title"));
  EXPECT_FALSE(granted.contains("plugin:app|exit"));
  EXPECT_FALSE(granted.contains("plugin:webview|create_webview"));
}

TEST(ProgramGrants, LoadedDataHoldsOneEntryPerCommand) {
  // Loading turns the tables into per-command entries. A load failure shows its error text and
  // stops the test.
  auto data = program_permission_data();
  ASSERT_TRUE(data) << data.error();
  EXPECT_EQ(data->allowed.size(), 92U);
  EXPECT_TRUE(data->denied.empty());
  EXPECT_TRUE(data->scopes.empty());
  EXPECT_FALSE(data->application_manifest);
  EXPECT_EQ(data->manifests.size(), 10U);
  // Each command key holds one local entry limited to the window "main", with no webview patterns
  // and no scope.
  for (const auto& [key, entries] : data->allowed) {
    ASSERT_EQ(entries.size(), 1U) << key;
    EXPECT_TRUE(std::holds_alternative<LocalContext>(entries[0]->context)) << key;
    EXPECT_EQ(grant_pattern_texts(entries[0]->window_patterns), std::vector<std::string>{"main"});
    EXPECT_TRUE(entries[0]->webview_patterns.empty());
    EXPECT_FALSE(entries[0]->scope_id.has_value());
  }
}

}  // namespace
}  // namespace orvik::bridge
