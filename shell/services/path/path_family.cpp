/*
 * Wires the path commands to the bridge. Each handler takes decoded arguments, picks Windows or
 * unix rules from the flavour, runs the text arithmetic from path_rules and returns the result as
 * a JSON value. Failures become refusals that carry only their message. The constexpr table lists
 * the commands under the names pages call, and family() joins that table with the page script into
 * one definition built on first use.
 */
#include "services/path/path_family.hpp"

#include <array>
#include <string>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value.hpp>

#include "services/path/base_directory.hpp"
#include "services/path/page_script.hpp"
#include "services/path/path_arguments.hpp"
#include "services/path/path_rules.hpp"

namespace orvik::services::path {

namespace {

using bridge::CommandFailure;
using bridge::CommandResult;
using bridge::FamilyCall;
using bridge::RunsOn;

// Every handler derives its syntax here, so all commands in one program follow the same rules.
Syntax syntax_of(const FamilyServices& services) {
  return services.flavour.is_windows() ? Syntax::windows : Syntax::unix;
}

// Results go back as serialized JSON strings, so a path is quoted and escaped: the text a\b is
// sent as "a\\b".
CommandResult text_result(std::string_view text) {
  return bridge::json_result(boost::json::serialize(boost::json::value(boost::json::string(text))));
}

// The path commands' failures are their whole text ("unknown path").
CommandResult path_failure(std::string text) { return Failure{CommandFailure::refusal(std::move(text))}; }

// Shared by dirname, extname and basename, whose Result carries either the text or the message
// from path_rules.
CommandResult text_or_failure(Result<std::string> text) {
  if (!text) return path_failure(std::move(text).error());
  return text_result(*text);
}

CommandResult resolve_directory(const FamilyServices& services, const ResolveDirectoryArguments& args,
                                const FamilyCall& /*call*/) {
  const Syntax syntax = syntax_of(services);
  // When no folder reader is set, a default-constructed SystemFolders is used, and base_folder
  // then fails with "unknown path" for any folder it lacks.
  const platform::SystemFolders folders = services.system_folders ? services.system_folders() : platform::SystemFolders{};
  auto base = base_folder(syntax, args.directory, folders, services.identifier);
  if (!base) return path_failure(std::move(base).error());
  std::string folder = std::move(*base);
  // Without a path, the base folder itself is returned. With one, resource uses append_contained
  // so that "../x" becomes "_up_" then "x" below it. Every other base uses push, where an absolute
  // path replaces the base.
  if (args.path) {
    // Below the executable's folder a page's path may not climb out or start again at a root.
    folder = args.directory == BaseDirectory::resource ? append_contained(syntax, std::move(folder), *args.path)
                                                        : push(syntax, folder, *args.path);
  }
  // On Windows an extended-length prefix is dropped here when the result keeps its meaning without
  // it.
  return text_result(without_verbatim_prefix(syntax, std::move(folder)));
}

CommandResult resolve_paths(const FamilyServices& services, const PathListArguments& args, const FamilyCall& /*call*/) {
  // A missing reader and a failing read both give a message starting "failed to read current dir:
  // ".
  if (!services.current_dir) return path_failure("failed to read current dir: no current directory");
  auto current = services.current_dir();
  if (!current) return path_failure("failed to read current dir: " + current.error());
  return text_result(resolve(syntax_of(services), *current, args.paths));
}

CommandResult normalize_path(const FamilyServices& services, const PathArguments& args, const FamilyCall& /*call*/) {
  return text_result(normalize(syntax_of(services), args.path));
}

CommandResult join_paths(const FamilyServices& services, const PathListArguments& args, const FamilyCall& /*call*/) {
  return text_result(join(syntax_of(services), args.paths));
}

CommandResult dirname_of(const FamilyServices& services, const PathArguments& args, const FamilyCall& /*call*/) {
  return text_or_failure(dirname(syntax_of(services), args.path));
}

CommandResult extname_of(const FamilyServices& services, const PathArguments& args, const FamilyCall& /*call*/) {
  return text_or_failure(extname(syntax_of(services), args.path));
}

CommandResult basename_of(const FamilyServices& services, const BasenameArguments& args, const FamilyCall& /*call*/) {
  return text_or_failure(basename(syntax_of(services), args.path, args.ext));
}

CommandResult is_absolute_path(const FamilyServices& services, const PathArguments& args, const FamilyCall& /*call*/) {
  // Sends the bare JSON literals true and false, not strings.
  return bridge::json_result(is_absolute(syntax_of(services), args.path) ? "true" : "false");
}

// Every command runs on the task runtime; each string is the command's name within the path
// family.
constexpr std::array table = {
    bridge::command<&resolve_directory>("resolve_directory", RunsOn::task_runtime),
    bridge::command<&resolve_paths>("resolve", RunsOn::task_runtime),
    bridge::command<&normalize_path>("normalize", RunsOn::task_runtime),
    bridge::command<&join_paths>("join", RunsOn::task_runtime),
    bridge::command<&dirname_of>("dirname", RunsOn::task_runtime),
    bridge::command<&extname_of>("extname", RunsOn::task_runtime),
    bridge::command<&basename_of>("basename", RunsOn::task_runtime),
    bridge::command<&is_absolute_path>("is_absolute", RunsOn::task_runtime),
};

}  // namespace

std::span<const bridge::CommandSpec<FamilyServices>> commands() { return table; }

const FamilyDefinition& family() {
  // The static is built once on the first call and then reused. The lambda renders the script from
  // the services' flavour each time it is called.
  static const FamilyDefinition definition = table_family(
      "path", commands(), {.script = [](const FamilyServices& services) { return page_script(services.flavour); }});
  return definition;
}

}  // namespace orvik::services::path
