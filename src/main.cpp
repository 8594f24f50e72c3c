// Korvanta Rivo desktop client: one window on the live platform, and the web shell around it.

#include <string>
#include <vector>

#include "app/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "program_context.hpp"
#include "services/builtin_families.hpp"

int main(int argc, char** argv) {
  auto platform = orvik::platform::make_gtk_platform();
  const orvik::app::Program program{
      .build_context = [&platform] { return orvik::build_program_context(*platform); },
      .builtin_families = [&platform] { return orvik::services::builtin_families(platform->flavour()); },
      .channel_families = {},
  };
  return orvik::app::run_program(*platform, program, std::vector<std::string>(argv, argv + argc));
}
