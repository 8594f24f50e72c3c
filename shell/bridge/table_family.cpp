/*
 * Implements the table-driven command family. CommandTable checks bound rows for duplicate names
 * and looks rows up by name. TableFamily::dispatch hands a matched call to its row's runner, where
 * the handler's result becomes a reply or a rejection.
 */
#include "bridge/table_family.hpp"

#include <algorithm>

namespace orvik::bridge {

std::string CommandFailure::page_text() const {
  // Runtime failures are wrapped by runtime_error_text; any other kind reaches the page as its
  // detail unchanged.
  return kind_ == Kind::runtime ? runtime_error_text(detail_) : detail_;
}

Result<CommandTable> CommandTable::make(std::vector<BoundCommand> rows) {
  for (auto row = rows.begin(); row != rows.end(); ++row) {
    // Each row is compared with all rows before it, so the later of two equal names is the one
    // reported; the work grows with the square of the row count.
    if (std::any_of(rows.begin(), row, [&](const BoundCommand& earlier) { return earlier.name == row->name; })) {
      return Failure{"the command " + std::string(row->name) + " is listed twice"};
    }
  }
  return CommandTable(std::move(rows));
}

const BoundCommand* CommandTable::find(std::string_view name) const {
  // Linear search; make guarantees that at most one row has the name.
  auto found = std::ranges::find(rows_, name, &BoundCommand::name);
  return found == rows_.end() ? nullptr : &*found;
}

std::vector<std::string_view> CommandTable::names() const {
  std::vector<std::string_view> names;
  names.reserve(rows_.size());
  for (const auto& row : rows_) names.push_back(row.name);
  return names;
}

bool TableFamily::dispatch(FamilyCall& call) {
  const BoundCommand* command = commands_.find(call.command);
  if (command == nullptr) return false;
  // Any runs_on other than ui_thread goes to the task runtime.
  const auto& runner = command->runs_on == RunsOn::ui_thread ? runners_.ui_thread : runners_.task_runtime;
  // The task holds its own copy of the row's handler: it needs the services that handler names to
  // outlive it, not the family.
  runner([run = command->run, call = std::move(call)] {
    auto result = run(call);
    if (!result) return call.reject(std::move(result).error().page_text());
    call.reply(CallReply{CallReply::Ok{std::move(*result)}});
  });
  return true;
}

}  // namespace orvik::bridge
