/*
 * Starts the program. It makes a fresh invoke key from the platform's random source and fills the
 * invocation script with it. It then builds the application context on a dedicated thread, builds
 * the shell from these and runs its event loop. Each failure before the loop prints one line to
 * standard error and returns fatal_exit_status; otherwise the loop's status becomes the process's.
 */
#include "app/startup.hpp"

#include <cstdio>
#include <exception>
#include <optional>

#include "bridge/invoke_key.hpp"
#include "content/initialization_scripts.hpp"
#include "platform/process.hpp"

namespace orvik::app {

namespace {

int fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return fatal_exit_status;
}

}  // namespace

int run_program(platform::Platform& platform, const Program& program, std::vector<std::string> args) {
  const RandomFill random = [&platform](std::span<std::uint8_t> bytes) { platform.fill_random(bytes); };
  std::string invoke_key = bridge::make_invoke_key(random);
  std::string invocation_script = content::fill_invocation_script(platform.flavour(), invoke_key);

  // The context is large and built on a thread of its own with a generous stack.
  std::optional<AppContext> context;
  bool panicked = false;
  auto thread = platform::run_on_dedicated_thread(context_thread_name, context_thread_stack_size, [&] {
    try {
      // The build sits inside a try so that an exception from build_context only sets panicked
      // instead of leaving the thread.
      context.emplace(program.build_context());
    } catch (...) {
      panicked = true;
    }
  });
  if (!thread) return fatal("unable to create thread with 8MiB stack: " + thread.error());
  // An exception and a build that left no context both end the same way, with the same message.
  if (panicked || !context) return fatal("the generated Orvik `Context` panicked during creation");

  ShellInputs inputs{std::move(*context),
                     std::move(invoke_key),
                     std::move(invocation_script),
                     std::move(args),
                     program.variant_families ? program.variant_families() : FamilyList{},
                     program.channel_families ? program.channel_families() : FamilyList{},
                     program.service_families};
  auto shell = Shell::build(platform, std::move(inputs));
  if (!shell) return fatal("the Korvanta Rivo desktop window failed to start: " + shell.error());
  return (*shell)->run();
}

}  // namespace orvik::app
