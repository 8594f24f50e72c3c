// Korvanta Rivo desktop client: one window on the live platform, and the web shell around it.

#include <string>
#include <vector>

#include "app/startup.hpp"
#include "bridge/channel_family.hpp"
#include "config/program_config.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/gtk_program_identity.hpp"
#include "program_context.hpp"
#include "services/builtin_families.hpp"
#include "variant_extras.hpp"

int main(int argc, char** argv) {
  // Docks match the window to the desktop entry named after the identifier.
  orvik::platform::gtk::set_program_identity(orvik::config::program_config().identifier);
  auto platform = orvik::platform::make_gtk_platform();
  const orvik::app::Program program{
      .build_context =
          [&platform] {
            auto context = orvik::build_program_context(*platform);
            orvik::add_variant_grants(context.permissions);
            return context;
          },
      .builtin_families = [&platform] { return orvik::variant_families(platform->flavour()); },
      .channel_families = [] { return orvik::bridge::channel_families(); },
      .service_families = orvik::services::builtin_families,
  };
  return orvik::app::run_program(*platform, program, std::vector<std::string>(argv, argv + argc));
}
