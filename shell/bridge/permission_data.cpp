/*
 * Turns the build's static permission tables into runtime permission data. Manifests and the
 * application flag are taken over as they are, and the scope map stays empty. Each allowed or
 * denied grant record becomes a shared, immutable grant entry filed under its command key. Remote
 * records have their URL pattern compiled here, and the first pattern that fails ends the load.
 */
#include "bridge/permission_data.hpp"

#include "support/try.hpp"


namespace orvik::bridge {

namespace {

std::vector<LabelGlob> globs(std::span<const std::string_view> patterns) {
  // Each pattern text becomes one glob, in the same order; an empty span gives an empty list.
  return {patterns.begin(), patterns.end()};
}

Status add_grants(GrantMap& map, std::span<const GrantRecord> records) {
  for (const GrantRecord& record : records) {
    // A record counts as local unless its remote flag is set; the URL pattern of a local record is
    // never read.
    GrantContext context = LocalContext{};
    if (record.remote) {
      auto compiled = url_pattern::UrlPattern::compile(record.url_pattern);
      if (!compiled) {
        return Failure{"invalid URL pattern \"" + std::string(record.url_pattern) + "\" of the grant of " +
                       std::string(record.command) + ": " + compiled.error()};
      }
      // The remote context keeps both the pattern's source text and its compiled form.
      context = RemoteContext{.url_pattern = std::string(record.url_pattern), .compiled = std::move(*compiled)};
    }
    // Entries built from the tables never carry a scope id.
    auto entry = std::make_shared<const GrantEntry>(GrantEntry{.context = std::move(context),
                                                               .window_patterns = globs(record.window_patterns),
                                                               .webview_patterns = globs(record.webview_patterns),
                                                               .scope_id = std::nullopt});
    // operator[] creates a command's list on first use, so two records for the same key become two
    // entries of one list, in table order.
    map[std::string(record.command)].push_back(std::move(entry));
  }
  return {};
}

}  // namespace

Result<PermissionData> load_permission_data(const PermissionTables& tables) {
  PermissionData data;
  data.manifests = tables.manifests;
  data.application_manifest = tables.application_manifest;
  // Allowed grants are compiled first; a bad pattern there returns before any denied record is
  // read.
  ORVIK_TRY(add_grants(data.allowed, tables.allowed));
  ORVIK_TRY(add_grants(data.denied, tables.denied));
  return data;
}

Result<PermissionData> program_permission_data() { return load_permission_data(program_permission_tables()); }

}  // namespace orvik::bridge
