#pragma once
// This program's application context: the compiled configuration, the embedded local content,
// the package information and the default window icon.

#include "app/app_context.hpp"
#include "platform/platform.hpp"

namespace orvik {

app::AppContext build_program_context(const platform::Platform& platform);

}  // namespace orvik
