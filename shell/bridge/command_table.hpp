#pragma once
// A family's commands as a table: each row names a command, says where it runs and points at its
// handler. A handler reads its arguments as one typed shape, decoded before it runs, and returns
// what the page gets back or why it failed; the family base (bridge/table_family.hpp) replies.
//
//   struct ListenArguments {
//     EventName event;
//     static Result<ListenArguments> decode(const CommandArguments& arguments);
//   };
//   CommandResult listen(const EventServices& services, const ListenArguments& args, const FamilyCall& call);
//   constexpr CommandSpec<EventServices> row = command<&listen>("listen", RunsOn::task_runtime);

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/call.hpp"
#include "bridge/command_arguments.hpp"
#include "bridge/command_family.hpp"
#include "support/result.hpp"

namespace orvik::bridge {

// Where a command's handler runs. Either way the registry's lock is released before it runs.
enum class RunsOn {
  ui_thread,     // posted to the UI thread: the command works on native windows
  task_runtime,  // spawned on the task runtime
};

// Why a command failed. The family base turns it into the page's rejection text, so that every
// family words the same failure the same way.
class CommandFailure {
 public:
  // A failure the command met on the native side: "runtime error: {error}".
  [[nodiscard]] static CommandFailure runtime(std::string error) { return {Kind::runtime, std::move(error)}; }
  // A refusal whose whole text is already made (an argument that cannot be read, a missing header).
  [[nodiscard]] static CommandFailure refusal(std::string text) { return {Kind::refusal, std::move(text)}; }

  // The text the page's promise is rejected with.
  [[nodiscard]] std::string page_text() const;

 private:
  enum class Kind { runtime, refusal };
  CommandFailure(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

// What a handler gives back: JSON text or bytes for the page, or the failure.
using CommandResult = Result<ReplyBody, CommandFailure>;
[[nodiscard]] inline CommandResult json_result(std::string json_text) { return ReplyBody{JsonText{std::move(json_text)}}; }
[[nodiscard]] inline CommandResult bytes_result(std::string bytes) { return ReplyBody{RawBytes{std::move(bytes)}}; }
[[nodiscard]] inline CommandResult runtime_failure(std::string error) {
  return Failure{CommandFailure::runtime(std::move(error))};
}

// The argument shape of a command that reads none.
struct NoArguments {
  [[nodiscard]] static Result<NoArguments> decode(const CommandArguments& /*arguments*/) { return NoArguments{}; }
};

// One row of a family's table. `Services` is what the family's handlers work with; the family
// gets it at construction. `run` decodes the arguments, then runs the handler.
template <class Services>
struct CommandSpec {
  std::string_view name;
  RunsOn runs_on;
  CommandResult (*run)(const Services& services, const FamilyCall& call);
};

namespace detail {

template <class Handler>
struct HandlerShape;

template <class S, class A>
struct HandlerShape<CommandResult (*)(const S&, const A&, const FamilyCall&)> {
  using Services = S;
  using Arguments = A;
};

template <auto Handler>
CommandResult decode_then_run(const typename HandlerShape<decltype(Handler)>::Services& services,
                              const FamilyCall& call) {
  using Arguments = typename HandlerShape<decltype(Handler)>::Arguments;
  const CommandArguments reader = call.arguments();
  auto arguments = Arguments::decode(reader);
  if (!arguments) return Failure{CommandFailure::refusal(std::move(arguments).error())};
  return Handler(services, *arguments, call);
}

}  // namespace detail

// The row for `Handler`, a function
//   CommandResult (const Services&, const Arguments&, const FamilyCall&)
// whose `Arguments` has `static Result<Arguments> decode(const CommandArguments&)`.
template <auto Handler>
constexpr CommandSpec<typename detail::HandlerShape<decltype(Handler)>::Services> command(std::string_view name,
                                                                                         RunsOn runs_on) {
  return {name, runs_on, &detail::decode_then_run<Handler>};
}

template <class Services>
std::vector<std::string_view> command_names(std::span<const CommandSpec<Services>> table) {
  std::vector<std::string_view> names;
  names.reserve(table.size());
  for (const auto& row : table) names.push_back(row.name);
  return names;
}

}  // namespace orvik::bridge
