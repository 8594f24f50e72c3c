#pragma once
// The GTK 3 + WebKitGTK 4.1 backend: the real window, the real system web engine.

#include <memory>

#include "platform/platform.hpp"

namespace orvik::platform {

// The toolkit itself starts in Platform::create_event_loop().
std::unique_ptr<Platform> make_gtk_backend();

}  // namespace orvik::platform
