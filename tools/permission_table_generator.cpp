// Turns the family permission data file into the static permission tables of the program: one
// manifest per family ("core:" + family) with an allow- and a deny- permission for every command
// and the family's default set, the manifest "core" whose default set holds the family sets, and
// the grants resolved from the capabilities. Writes one C++ source that defines
// program_permission_tables() from constant data only.
//
// usage: permission_table_generator --data FILE --output FILE

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "generator_options.hpp"

namespace json = boost::json;

namespace {

using orvik::tools::fail;

// ---- reading the data file ----

const json::value& member(const json::object& object, std::string_view key, std::string_view where) {
  const json::value* found = object.if_contains(key);
  if (found == nullptr) fail(std::string(where) + ": missing \"" + std::string(key) + "\"");
  return *found;
}

std::string text(const json::value& value, std::string_view where) {
  if (!value.is_string()) fail(std::string(where) + ": expected a string");
  return std::string(value.get_string());
}

std::vector<std::string> texts(const json::value& value, std::string_view where) {
  if (!value.is_array()) fail(std::string(where) + ": expected an array of strings");
  std::vector<std::string> result;
  for (const json::value& item : value.get_array()) result.push_back(text(item, where));
  return result;
}

// Family and command names become parts of command keys ("plugin:" family "|" command), so
// neither may hold the separators.
void check_name(const std::string& name, std::string_view where) {
  if (name.empty() || name.find_first_of("|:") != std::string::npos) {
    fail(std::string(where) + ": invalid name \"" + name + "\"");
  }
}

struct Family {
  std::string name;
  std::vector<std::string> commands;
  std::vector<std::string> default_set;
};

struct Capability {
  bool remote = false;
  std::vector<std::string> urls;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<std::string> permissions;
};

struct DataFile {
  std::vector<Family> families;
  std::vector<std::string> core_default;
  std::vector<Capability> capabilities;
};

DataFile read_data_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path);
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json::error_code error;
  const json::value root = json::parse(content, error);
  if (error) fail(path + ": " + error.message());
  if (!root.is_object()) fail(path + ": expected an object");
  const json::object& top = root.get_object();

  DataFile data;
  const json::value& families = member(top, "families", "data file");
  if (!families.is_array()) fail("families: expected an array");
  for (const json::value& entry : families.get_array()) {
    if (!entry.is_object()) fail("families: expected objects");
    Family family;
    family.name = text(member(entry.get_object(), "name", "family"), "family name");
    check_name(family.name, "family");
    const std::string where = "family " + family.name;
    family.commands = texts(member(entry.get_object(), "commands", where), where + " commands");
    family.default_set = texts(member(entry.get_object(), "default", where), where + " default");
    std::set<std::string> seen;
    for (const std::string& command : family.commands) {
      check_name(command, where);
      if (!seen.insert(command).second) fail(where + ": command \"" + command + "\" listed twice");
    }
    std::set<std::string> in_set;
    for (const std::string& command : family.default_set) {
      if (!seen.contains(command)) fail(where + ": default set names unknown command \"" + command + "\"");
      if (!in_set.insert(command).second) fail(where + ": default set names \"" + command + "\" twice");
    }
    data.families.push_back(std::move(family));
  }
  data.core_default = texts(member(top, "core_default", "data file"), "core_default");

  const json::value& capabilities = member(top, "capabilities", "data file");
  if (!capabilities.is_array()) fail("capabilities: expected an array");
  for (const json::value& entry : capabilities.get_array()) {
    if (!entry.is_object()) fail("capabilities: expected objects");
    const json::object& object = entry.get_object();
    Capability capability;
    const std::string context = text(member(object, "context", "capability"), "capability context");
    if (context == "remote") {
      capability.remote = true;
      capability.urls = texts(member(object, "urls", "remote capability"), "capability urls");
      if (capability.urls.empty()) fail("a remote capability needs at least one URL pattern");
    } else if (context != "local") {
      fail("capability context must be \"local\" or \"remote\", not \"" + context + "\"");
    }
    capability.windows = texts(member(object, "windows", "capability"), "capability windows");
    capability.webviews = texts(member(object, "webviews", "capability"), "capability webviews");
    capability.permissions = texts(member(object, "permissions", "capability"), "capability permissions");
    data.capabilities.push_back(std::move(capability));
  }
  return data;
}

// ---- manifests ----

struct Permission {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

struct Manifest {
  std::string family;  // empty for "core"
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> sets;
};

std::string kebab(std::string name) {
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

std::map<std::string, Manifest> build_manifests(const DataFile& data) {
  std::map<std::string, Manifest> manifests;
  for (const Family& family : data.families) {
    const std::string name = "core:" + family.name;
    if (manifests.contains(name)) fail("family " + family.name + " listed twice");
    Manifest manifest;
    manifest.family = family.name;
    for (const std::string& command : family.commands) {
      const std::string allow = "allow-" + kebab(command);
      const std::string deny = "deny-" + kebab(command);
      if (manifest.permissions.contains(allow)) {
        fail("family " + family.name + ": two commands give the permission " + allow);
      }
      manifest.permissions[allow].allowed.push_back(command);
      manifest.permissions[deny].denied.push_back(command);
    }
    auto& default_set = manifest.sets["default"];
    for (const std::string& command : family.default_set) default_set.push_back("allow-" + kebab(command));
    manifests.emplace(name, std::move(manifest));
  }
  Manifest core;
  auto& core_default = core.sets["default"];
  for (const std::string& family : data.core_default) {
    const std::string set = "core:" + family + ":default";
    if (!manifests.contains("core:" + family)) fail("core_default names unknown family " + family);
    core_default.push_back(set);
  }
  manifests.emplace("core", std::move(core));
  return manifests;
}

// ---- resolving the capabilities ----

struct ResolvedGrant {
  std::string command;
  std::size_t capability = 0;
};

class Resolver {
 public:
  explicit Resolver(const std::map<std::string, Manifest>& manifests) : manifests_(manifests) {}

  // Expands an identifier (a full one, or one relative to `manifest`) into its permissions,
  // following sets into their members.
  void expand(const std::string& identifier, const std::string& manifest, std::size_t capability) {
    std::string manifest_name = manifest;
    std::string local = identifier;
    if (const auto colon = identifier.rfind(':'); colon != std::string::npos) {
      manifest_name = identifier.substr(0, colon);
      local = identifier.substr(colon + 1);
    }
    const auto found = manifests_.find(manifest_name);
    if (found == manifests_.end()) fail("unknown permission " + identifier);
    const std::string full = manifest_name + ":" + local;
    const Manifest& owner = found->second;
    if (const auto set = owner.sets.find(local); set != owner.sets.end()) {
      if (std::find(stack_.begin(), stack_.end(), full) != stack_.end()) fail("permission set cycle at " + full);
      stack_.push_back(full);
      for (const std::string& item : set->second) expand(item, manifest_name, capability);
      stack_.pop_back();
      return;
    }
    const auto permission = owner.permissions.find(local);
    if (permission == owner.permissions.end()) fail("unknown permission " + full);
    for (const std::string& command : permission->second.allowed) add(allowed_, owner, command, capability);
    for (const std::string& command : permission->second.denied) add(denied_, owner, command, capability);
  }

  std::vector<ResolvedGrant> allowed() const { return ordered(allowed_); }
  std::vector<ResolvedGrant> denied() const { return ordered(denied_); }

 private:
  using Grants = std::set<std::pair<std::string, std::size_t>>;

  static void add(Grants& grants, const Manifest& owner, const std::string& command, std::size_t capability) {
    grants.emplace("plugin:" + owner.family + "|" + command, capability);
  }

  // Command key order (byte order), and within one key the capabilities in file order.
  static std::vector<ResolvedGrant> ordered(const Grants& grants) {
    std::vector<ResolvedGrant> result;
    for (const auto& [command, capability] : grants) result.push_back({command, capability});
    return result;
  }

  const std::map<std::string, Manifest>& manifests_;
  std::vector<std::string> stack_;
  Grants allowed_;
  Grants denied_;
};

// ---- writing the source ----

std::string literal(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// All string lists of the tables live in one pool; a list is a slice of it, and equal lists
// share one slice.
class StringPool {
 public:
  std::string slice(const std::vector<std::string>& items) {
    auto [found, added] = slices_.try_emplace(items);
    if (added) {
      found->second = "list(" + std::to_string(items_.size()) + ", " + std::to_string(items.size()) + ")";
      items_.insert(items_.end(), items.begin(), items.end());
    }
    return found->second;
  }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
  std::map<std::vector<std::string>, std::string> slices_;
};

std::string generate(const std::map<std::string, Manifest>& manifests, const DataFile& data,
                     const std::vector<ResolvedGrant>& allowed, const std::vector<ResolvedGrant>& denied) {
  StringPool pool;
  std::ostringstream permissions;
  std::ostringstream sets;
  std::ostringstream manifest_rows;
  std::size_t permission_count = 0;
  std::size_t set_count = 0;
  for (const auto& [name, manifest] : manifests) {
    const std::size_t first_permission = permission_count;
    for (const auto& [identifier, permission] : manifest.permissions) {
      permissions << "    {" << literal(identifier) << ", " << pool.slice(permission.allowed) << ", "
                  << pool.slice(permission.denied) << "},\n";
      ++permission_count;
    }
    const std::size_t first_set = set_count;
    for (const auto& [identifier, members] : manifest.sets) {
      sets << "    {" << literal(identifier) << ", " << pool.slice(members) << "},\n";
      ++set_count;
    }
    manifest_rows << "    {" << literal(name) << ", permissions(" << first_permission << ", "
                  << permission_count - first_permission << "), sets(" << first_set << ", "
                  << set_count - first_set << ")},\n";
  }

  const auto grant_rows = [&](const std::vector<ResolvedGrant>& grants) {
    std::ostringstream rows;
    for (const ResolvedGrant& grant : grants) {
      const Capability& capability = data.capabilities[grant.capability];
      const std::vector<std::string> urls = capability.remote ? capability.urls : std::vector<std::string>{""};
      for (const std::string& url : urls) {
        rows << "    {" << literal(grant.command) << ", " << (capability.remote ? "true" : "false") << ", "
             << literal(url) << ", " << pool.slice(capability.windows) << ", "
             << pool.slice(capability.webviews) << "},\n";
      }
    }
    return rows.str();
  };
  const std::string allowed_rows = grant_rows(allowed);
  const std::string denied_rows = grant_rows(denied);

  // Arrays of no elements are not C++: an empty table is an empty span instead.
  const auto table = [](std::string_view type, std::string_view name, const std::string& rows) {
    if (rows.empty()) return "constexpr std::span<const " + std::string(type) + "> " + std::string(name) + "{};\n";
    return "constexpr " + std::string(type) + " " + std::string(name) + "[] = {\n" + rows + "};\n";
  };

  std::ostringstream out;
  out << "// Generated by permission_table_generator from the family permission data. Do not edit.\n"
         "#include \"bridge/permission_tables.hpp\"\n\n"
         "namespace orvik::bridge {\n\nnamespace {\n\n";
  std::ostringstream pool_rows;
  for (const std::string& item : pool.items()) pool_rows << "    " << literal(item) << ",\n";
  pool_rows << "    \"\",\n";  // keeps the pool non-empty
  out << "constexpr std::string_view kStrings[] = {\n" << pool_rows.str() << "};\n\n"
      << "constexpr std::span<const std::string_view> list(std::size_t offset, std::size_t count) {\n"
         "  return {kStrings + offset, count};\n}\n\n"
      << table("PermissionRecord", "kPermissions", permissions.str())
      << "\nconstexpr std::span<const PermissionRecord> permissions(std::size_t offset, std::size_t count) {\n"
         "  return std::span<const PermissionRecord>(kPermissions).subspan(offset, count);\n}\n\n"
      << table("PermissionSetRecord", "kSets", sets.str())
      << "\nconstexpr std::span<const PermissionSetRecord> sets(std::size_t offset, std::size_t count) {\n"
         "  return std::span<const PermissionSetRecord>(kSets).subspan(offset, count);\n}\n\n"
      << table("ManifestRecord", "kManifests", manifest_rows.str()) << "\n"
      << table("GrantRecord", "kAllowed", allowed_rows) << "\n"
      << table("GrantRecord", "kDenied", denied_rows) << "\n"
      // The data file describes family commands only: the application declares none of its own.
      << "constexpr PermissionTables kTables{kManifests, kAllowed, kDenied, false};\n\n"
         "}  // namespace\n\n"
         "const PermissionTables& program_permission_tables() { return kTables; }\n\n"
         "}  // namespace orvik::bridge\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const auto options =
        orvik::tools::parse_options(argc, argv, "usage: permission_table_generator --data FILE --output FILE");
    const DataFile data = read_data_file(options.data);
    const auto manifests = build_manifests(data);
    Resolver resolver(manifests);
    for (std::size_t index = 0; index < data.capabilities.size(); ++index) {
      for (const std::string& identifier : data.capabilities[index].permissions) {
        resolver.expand(identifier, "core", index);
      }
    }
    const std::string source = generate(manifests, data, resolver.allowed(), resolver.denied());
    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) fail("cannot write " + options.output);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "permission_table_generator: %s\n", error.what());
    return 1;
  }
  return 0;
}
