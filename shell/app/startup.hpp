#pragma once
// The program's startup sequence, from the invoke key to the end of the event loop, with the
// fatal failures and exit statuses of each step.

#include <functional>
#include <string>
#include <vector>

#include "app/shell.hpp"

namespace orvik::app {

struct Program {
  // Builds the application context; throwing means the build failed.
  std::function<AppContext()> build_context;
  // The families a client variant adds (tests and benchmarks; none in the program itself) and the
  // channel family, made fresh.
  std::function<FamilyList()> variant_families;
  std::function<FamilyList()> channel_families;
  // The program's families (path, event, window, …), made from the shell's services and
  // registered before the others.
  FamilyMaker service_families = {};
};

inline constexpr std::size_t context_thread_stack_size = 8 * 1024 * 1024;
inline constexpr const char* context_thread_name = "generated orvik context creation";
inline constexpr int fatal_exit_status = 101;

// Runs the program on `platform` and returns the process's exit status. Fatal failures write
// their line to standard error and return `fatal_exit_status`.
int run_program(platform::Platform& platform, const Program& program, std::vector<std::string> args);

}  // namespace orvik::app
