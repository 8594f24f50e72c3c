// Korvanta Rivo desktop client: one window on the live platform, and the web shell around it.

#include <string>
#include <vector>

#include "app/startup.hpp"
#include "bridge/channel_family.hpp"
#include "config/program_config.hpp"
#include "platform/platform.hpp"
#include "program_context.hpp"
#include "services/builtin_families.hpp"
#include "variant_extras.hpp"

int main(int argc, char** argv) {
  // The lambdas below capture this backend by reference, so it must stay alive for as long as
  // run_program may call them.
  auto platform = orvik::platform::make_chosen_backend({.program_identifier = orvik::config::program_config().identifier});
  const orvik::app::Program program{
      .build_context =
          [&platform] {
            auto context = orvik::build_program_context(*platform);
            // Variant grants are added after the built context has its permission data, so they
            // extend that data rather than being replaced by it.
            orvik::add_variant_grants(context.permissions);
            return context;
          },
      .variant_families = [&platform] { return orvik::variant_families(platform->flavour()); },
      .channel_families = [] { return orvik::bridge::channel_families(); },
      .service_families = orvik::services::builtin_families,
  };
  // The vector copies every argument, including the program name in argv[0].
  return orvik::app::run_program(*platform, program, std::vector<std::string>(argv, argv + argc));
}
