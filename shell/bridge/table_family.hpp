#pragma once
// The family base: a command family that dispatches by its table. It finds the row of the
// called command, runs it where the row says, and replies or rejects from the handler's result.
// Calls of commands the table does not name are left to the gate ("Command … not found").

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_family.hpp"
#include "bridge/command_table.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// The two places a command can run; each takes a task and runs it later, never at once.
struct CommandRunners {
  using Task = std::function<void()>;
  std::function<void(Task)> task_runtime;
  std::function<void(Task)> ui_thread;
};

// A table row with the family's services bound to it.
struct BoundCommand {
  std::string_view name;
  RunsOn runs_on;
  std::function<CommandResult(const FamilyCall&)> run;
};

template <class Services>
std::vector<BoundCommand> bind_commands(std::span<const CommandSpec<Services>> table, const Services& services) {
  std::vector<BoundCommand> bound;
  bound.reserve(table.size());
  for (const auto& row : table) {
    bound.push_back({row.name, row.runs_on, [run = row.run, services](const FamilyCall& call) { return run(services, call); }});
  }
  return bound;
}

// A family's commands, each name once.
class CommandTable {
 public:
  // Fails when two rows share a name: a family that says two things for one command is a defect
  // found at startup.
  [[nodiscard]] static Result<CommandTable> make(std::vector<BoundCommand> rows);

  [[nodiscard]] const BoundCommand* find(std::string_view name) const;
  [[nodiscard]] std::vector<std::string_view> names() const;

 private:
  explicit CommandTable(std::vector<BoundCommand> rows) : rows_(std::move(rows)) {}
  std::vector<BoundCommand> rows_;
};

class TableFamily final : public CommandFamily {
 public:
  TableFamily(std::string name, std::optional<std::string> script, CommandTable commands, CommandRunners runners)
      : name_(std::move(name)), script_(std::move(script)), commands_(std::move(commands)), runners_(std::move(runners)) {}

  std::string_view name() const override { return name_; }
  std::optional<std::string> initialization_script() const override { return script_; }
  std::vector<std::string_view> command_names() const override { return commands_.names(); }
  // Takes the call when the table names its command and hands it to the row's runner.
  bool dispatch(FamilyCall& call) override;

 private:
  std::string name_;
  std::optional<std::string> script_;
  CommandTable commands_;
  CommandRunners runners_;
};

// Makes a table family from its rows and the services they work with; fails on a duplicate name.
template <class Services>
[[nodiscard]] Result<std::unique_ptr<CommandFamily>> make_table_family(std::string name, std::optional<std::string> script,
                                                                        std::span<const CommandSpec<Services>> table,
                                                                        const Services& services, CommandRunners runners) {
  auto commands = CommandTable::make(bind_commands(table, services));
  if (!commands) return Failure{name + ": " + commands.error()};
  return std::unique_ptr<CommandFamily>(
      std::make_unique<TableFamily>(std::move(name), std::move(script), std::move(*commands), std::move(runners)));
}

}  // namespace orvik::bridge
