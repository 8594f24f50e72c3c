// The family base: a call reaches the row its table names, runs where the row says, and the
// handler's result becomes the reply or the page's rejection text.

#include "bridge/table_family.hpp"

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

namespace orvik::bridge {
namespace {

using json_reading::decode_string;

// State given to every handler. Only echo reads it, putting prefix in front of its reply; the
// fixture sets it to "said: ".
struct Services {
  std::string prefix;
};

struct TextArguments {
  std::string text;
  // Any failure from required, such as a missing key, a wrong type or a bytes body, is passed up
  // unchanged, so the family's error text after the "invalid args" prefix comes from the reader.
  static Result<TextArguments> decode(const CommandArguments& arguments) {
    auto text = arguments.required("text", decode_string);
    if (!text) return Failure{std::move(text).error()};
    return TextArguments{std::move(*text)};
  }
};

CommandResult echo(const Services& services, const TextArguments& args, const FamilyCall& /*call*/) {
  // Serializing a JSON string value adds quotes and escapes, so "hi" becomes "said: hi" with its
  // quotes, as the reply expects.
  return json_result(boost::json::serialize(boost::json::value(services.prefix + args.text)));
}
CommandResult bytes(const Services& /*services*/, const NoArguments& /*args*/, const FamilyCall& /*call*/) {
  // The length is given explicitly because the first byte is NUL, where a C-string constructor
  // would stop; the reply must report 2 bytes.
  return bytes_result(std::string("\x00\xff", 2));
}
CommandResult broken(const Services& /*services*/, const NoArguments& /*args*/, const FamilyCall& /*call*/) {
  // The family prefixes this text with "runtime error: ", while a refusal's text reaches the page
  // unprefixed.
  return runtime_failure("window not found");
}
CommandResult refusing(const Services& /*services*/, const NoArguments& /*args*/, const FamilyCall& /*call*/) {
  return Failure{CommandFailure::refusal("data not found")};
}

// The two task_runtime and two ui_thread rows let the first test check routing to both queues.
constexpr std::array table = {
    command<&echo>("echo", RunsOn::task_runtime),
    command<&bytes>("bytes", RunsOn::task_runtime),
    command<&broken>("broken", RunsOn::ui_thread),
    command<&refusing>("refusing", RunsOn::ui_thread),
};

// "ok <json>", "bytes <size>" or "error <json>".
std::string describe(const CallReply& reply) {
  // An error is shown as its serialized JSON value, and a bytes body only by its size, so replies
  // compare as plain strings.
  if (const auto* error = std::get_if<CallReply::Error>(&reply.outcome)) {
    return "error " + boost::json::serialize(error->value);
  }
  const auto& body = std::get<CallReply::Ok>(reply.outcome).body;
  if (const auto* json = std::get_if<JsonText>(&body)) return "ok " + json->text;
  return "bytes " + std::to_string(std::get<RawBytes>(body).bytes.size());
}

class TableFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runners only queue their task, so nothing runs until run_all. Tests can then see that
    // dispatch ran nothing and which queue received the task.
    CommandRunners runners{.task_runtime = [this](CommandRunners::Task task) { tasks_.push_back(std::move(task)); },
                           .ui_thread = [this](CommandRunners::Task task) { ui_.push_back(std::move(task)); }};
    auto family = make_table_family("test", std::optional<std::string>("/*script*/"),
                                    std::span<const CommandSpec<Services>>(table), Services{"said: "}, runners);
    // A failed build ends the test before its body and prints the family's error text.
    ASSERT_TRUE(family) << family.error();
    family_ = std::move(*family);
  }

  // Dispatches `command` with `body`; the reply, once a runner has run the task, lands in `reply_`.
  bool dispatch(const std::string& command, CallBody body) {
    // The responder writes the described reply into reply_. It captures this, so it must not run
    // after the fixture is gone.
    FamilyCall call{.command = command,
                    .body = std::move(body),
                    .headers = {},
                    .grants = std::nullopt,
                    .caller = {},
                    .origin = CallOrigin::local(),
                    .responder = std::make_shared<Responder>([this](CallReply reply) { reply_ = describe(reply); })};
    // False when the family does not hold the command; nothing is queued then.
    return family_->dispatch(call);
  }

  static void run_all(std::deque<CommandRunners::Task>& queue) {
    while (!queue.empty()) {
      // The task is moved out and popped before it runs, so the queue no longer holds it, and any
      // task it queues is run by this same loop.
      auto task = std::move(queue.front());
      queue.pop_front();
      task();
    }
  }

  std::deque<CommandRunners::Task> tasks_;
  std::deque<CommandRunners::Task> ui_;
  std::unique_ptr<CommandFamily> family_;
  // Empty until a responder fires; each case resets it.
  std::optional<std::string> reply_;
};

TEST_F(TableFamilyTest, EachCommandRunsWhereItsRowSaysAndItsResultBecomesTheReply) {
  struct Case {
    const char* command;
    const char* payload;
    RunsOn runs_on;
    const char* expected;
  };
  const Case cases[] = {
      {"echo", R"({"text":"hi"})", RunsOn::task_runtime, R"(ok "said: hi")"},
      {"echo", R"({})", RunsOn::task_runtime,
       R"(error "invalid args `text` for command `echo`: command echo missing required key text")"},
      {"echo", R"({"text":5})", RunsOn::task_runtime,
       R"(error "invalid args `text` for command `echo`: invalid type: integer `5`, expected a string")"},
      {"bytes", R"({})", RunsOn::task_runtime, "bytes 2"},
      {"broken", R"({})", RunsOn::ui_thread, R"(error "runtime error: window not found")"},
      {"refusing", R"({})", RunsOn::ui_thread, R"(error "data not found")"},
  };
  for (const auto& test_case : cases) {
    // All cases share one test, so each failure is labelled with its command and payload.
    SCOPED_TRACE(std::string(test_case.command) + " " + test_case.payload);
    reply_.reset();
    ASSERT_TRUE(dispatch(test_case.command, boost::json::parse(test_case.payload)));
    // Nothing runs while the family takes the call (the registry's lock is held then).
    EXPECT_FALSE(reply_);
    auto& own = test_case.runs_on == RunsOn::ui_thread ? ui_ : tasks_;
    auto& other = test_case.runs_on == RunsOn::ui_thread ? tasks_ : ui_;
    // Exactly one task must land on the row's queue and none on the other.
    EXPECT_EQ(own.size(), 1u);
    EXPECT_TRUE(other.empty());
    run_all(own);
    EXPECT_EQ(reply_, test_case.expected);
  }
}

TEST_F(TableFamilyTest, ABytesBodyIsRefusedForACommandThatReadsAKey) {
  // echo reads a key, so a bytes body is rejected before the handler runs, with the reader's text.
  ASSERT_TRUE(dispatch("echo", RawBytes{"raw"}));
  run_all(tasks_);
  EXPECT_EQ(reply_, "error \"invalid args `text` for command `echo`: command echo expected a value for key text "
                    "but the IPC call used a bytes payload\"");
}

TEST_F(TableFamilyTest, AnUnknownCommandIsLeftToTheGateAndNothingRuns) {
  // False means the family declined the call, leaving the reply to whoever dispatched it, and no
  // task may be queued.
  EXPECT_FALSE(dispatch("no_such_command", boost::json::object()));
  EXPECT_TRUE(tasks_.empty());
  EXPECT_TRUE(ui_.empty());
  EXPECT_FALSE(reply_);
}

TEST_F(TableFamilyTest, TheFamilyListsItsTableAndScript) {
  EXPECT_EQ(family_->name(), "test");
  EXPECT_EQ(family_->initialization_script(), "/*script*/");
  // Names come back in table order.
  EXPECT_EQ(family_->command_names(), (std::vector<std::string_view>{"echo", "bytes", "broken", "refusing"}));
}

TEST(CommandTable, ANameListedTwiceIsAStartupError) {
  // The third row reuses "echo" with another handler and runner; the name alone makes it a
  // duplicate.
  constexpr std::array twice = {
      command<&echo>("echo", RunsOn::task_runtime),
      command<&bytes>("bytes", RunsOn::task_runtime),
      command<&broken>("echo", RunsOn::ui_thread),
  };
  // The runners are empty, which does not matter here because construction must fail before any
  // call.
  auto family = make_table_family("twice", std::nullopt, std::span<const CommandSpec<Services>>(twice), Services{},
                                  CommandRunners{});
  ASSERT_FALSE(family);
  // The error names the family first, then the repeated command.
  EXPECT_EQ(family.error(), "twice: the command echo is listed twice");
}

}  // namespace
}  // namespace orvik::bridge
