/*
 * Turns the application icon into RGBA pixels at the toolkit's drag-and-drop icon size, and wraps
 * such pixels back into a GdkPixbuf. load_application_icon picks an image from the first icon file
 * through select_icon_image. It decodes that image with a GdkPixbufLoader scaled to the chosen
 * size and copies the rows out. pixbuf_from_rgba hands pixels of that layout to the toolkit.
 */
#include "platform/gtk/gtk_application_icon.hpp"

#include <gtk/gtk.h>

#include <cstring>

#include "platform/rules/icon_directory.hpp"

namespace orvik::platform::gtk {

std::uint32_t large_icon_size() {
  gint width = 0;
  gint height = 0;
  // Falls back to 32 when the size cannot be looked up or is not positive.
  if (!gtk_icon_size_lookup(GTK_ICON_SIZE_DND, &width, &height) || width < 1) return 32;
  return static_cast<std::uint32_t>(width);
}

std::optional<RgbaImage> load_application_icon() {
  const auto files = application_icon_files();
  if (files.empty()) return std::nullopt;
  const std::uint32_t size = large_icon_size();
  const auto image = select_icon_image(files.front().bytes, size);
  if (!image) return std::nullopt;

  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  // The loader scales the image to size × size while decoding.
  gdk_pixbuf_loader_set_size(loader, static_cast<int>(size), static_cast<int>(size));
  const bool decoded =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(image->data.data()),
                              image->data.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<RgbaImage> result;
  // Only 8-bit RGBA with alpha is copied, so an image decoded without an alpha channel gives no
  // icon.
  if (pixbuf && gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4 &&
      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
    const auto width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
    const auto height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    RgbaImage rgba{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
    for (std::uint32_t row = 0; row < height; ++row) {
      // Rows are copied one at a time because the pixbuf's row stride can be wider than width × 4;
      // the result is packed tightly.
      std::memcpy(rgba.rgba.data() + std::size_t{row} * width * 4, pixels + row * stride, std::size_t{width} * 4);
    }
    result = std::move(rgba);
  }
  // The pixbuf belongs to the loader, so it is valid only until this unref.
  g_object_unref(loader);
  return result;
}

GdkPixbuf* pixbuf_from_rgba(const RgbaImage& image) {
  // The toolkit takes no empty image.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t{image.width} * image.height * 4) {
    return nullptr;
  }
  // g_bytes_new copies the pixels, and the pixbuf takes its own reference to the bytes, so it does
  // not depend on image afterwards.
  GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
  // Rows are tightly packed, so the stride is width × 4.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                static_cast<int>(image.width),
                                                static_cast<int>(image.height),
                                                static_cast<int>(image.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

}  // namespace orvik::platform::gtk
