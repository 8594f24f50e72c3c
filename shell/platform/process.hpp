#pragma once
// Process-level services of the operating system that are not part of the window toolkit.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "support/result.hpp"

namespace orvik::platform {

// The folder that holds the running executable.
Result<std::filesystem::path> executable_dir();

// The process's current directory; the failure is the system's reason with its error number
// ("No such file or directory (os error 2)").
Result<std::string> current_dir();

Status set_environment_variable(const std::string& name, const std::string& value);

// Runs `work` on a new thread with the given name and stack size and waits for it to end.
// Fails (without running `work`) when the thread cannot be created; the text is the system's.
// Names longer than the system allows are truncated.
Status run_on_dedicated_thread(const std::string& name, std::size_t stack_size,
                               std::function<void()> work);

}  // namespace orvik::platform
