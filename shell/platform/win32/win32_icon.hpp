#pragma once
// Icons between the platform's RGBA images and Windows icon handles.

#include <optional>

#include "platform/rules/icon_pixels.hpp"
#include "platform/win32/win32_compat.hpp"
#include "support/result.hpp"

namespace orvik::platform::win32 {

// A new icon (the caller destroys it with DestroyIcon); nullptr when the image is empty or the
// system refuses.
[[nodiscard]] HICON icon_from_rgba(const RgbaImage& image);
// The pixels of an icon's colour bitmap, with alpha from its mask where the bitmap has none.
[[nodiscard]] Result<RgbaImage> rgba_from_icon(HICON icon);
// The icon group `resource` of the executable at `width` × `height` (shared: never destroyed).
[[nodiscard]] HICON resource_icon(WORD resource, int width, int height);

}  // namespace orvik::platform::win32
