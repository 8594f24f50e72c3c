#pragma once
// The application icon compiled into the executable, as the default window icon.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <optional>
#include <span>

#include "platform/rules/icon_pixels.hpp"
#include "support/embedded_file.hpp"

namespace orvik::platform::gtk {

// The icon directory (icons/icon.ico) embedded at build time.
std::span<const EmbeddedFile> application_icon_files();

// The large-icon size of the desktop (the drag-and-drop icon size class; 32 when unknown).
std::uint32_t large_icon_size();

// The embedded icon at the large-icon size as RGBA, or nothing if it cannot be read.
std::optional<RgbaImage> load_application_icon();

GdkPixbuf* pixbuf_from_rgba(const RgbaImage& image);

}  // namespace orvik::platform::gtk
