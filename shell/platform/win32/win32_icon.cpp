/*
 * Converts between RGBA images and icon handles. icon_from_rgba copies the pixels into a 32-bit
 * top-down DIB section, swaps them into the bitmap's channel order and pairs it with a blank
 * monochrome mask. rgba_from_icon takes the icon's bitmaps from GetIconInfo and reads the colour
 * one back through GetDIBits. It then passes rgba_from_icon_bitmaps a callback that reads the mask
 * the same way, and deletes both bitmaps afterwards. resource_icon loads a shared icon from the
 * executable.
 */
#include "platform/win32/win32_icon.hpp"

#include <vector>

namespace orvik::platform::win32 {
namespace {

// A 32-bit top-down bitmap header of `width` × `height`.
BITMAPINFO bitmap_info(LONG width, LONG height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows top-down, in the same row order as the RGBA data.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

Result<std::vector<std::uint8_t>> read_bitmap(HBITMAP bitmap, LONG width, LONG height) {
  // Four bytes per pixel, so a 16 × 16 bitmap needs 1024 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  BITMAPINFO info = bitmap_info(width, height);
  HDC screen = GetDC(nullptr);
  const int copied = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // GetDIBits returns the number of scan lines it copied. The read fails unless
  // check_scan_lines_copied accepts that count for height.
  if (auto checked = check_scan_lines_copied(copied, static_cast<std::uint32_t>(height)); !checked) {
    return Failure{checked.error()};
  }
  return pixels;
}

}  // namespace

HICON icon_from_rgba(const RgbaImage& image) {
  // A size mismatch is rejected before the copy, which writes exactly rgba.size() bytes into a DIB
  // of width * height * 4 bytes.
  if (image.width == 0 || image.height == 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return nullptr;
  }
  const auto width = static_cast<LONG>(image.width);
  const auto height = static_cast<LONG>(image.height);
  BITMAPINFO info = bitmap_info(width, height);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color || !bits) return nullptr;
  auto* target = static_cast<std::uint8_t*>(bits);
  std::copy(image.rgba.begin(), image.rgba.end(), target);
  // The DIB stores each pixel as blue, green, red, alpha, so red and blue trade places.
  swap_red_and_blue({target, image.rgba.size()});
  // The colour bitmap's alpha decides; the mask only has to exist.
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  ICONINFO parts{};
  parts.fIcon = TRUE;
  parts.hbmColor = color;
  parts.hbmMask = mask;
  HICON icon = CreateIconIndirect(&parts);
  // CreateIconIndirect makes its own copies of the bitmaps, so both are deleted here whether or
  // not it succeeded.
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

Result<RgbaImage> rgba_from_icon(HICON icon) {
  ICONINFO parts{};
  if (!icon || !GetIconInfo(icon, &parts)) return Failure{compat::error_text(GetLastError())};
  BITMAP shape{};
  Result<RgbaImage> image = Failure{"the icon has no colour bitmap"};
  if (parts.hbmColor && GetObjectW(parts.hbmColor, sizeof(shape), &shape)) {
    const LONG width = shape.bmWidth;
    const LONG height = shape.bmHeight;
    auto color = read_bitmap(parts.hbmColor, width, height);
    if (!color) {
      image = Failure{color.error()};
    } else {
      HBITMAP mask = parts.hbmMask;
      image = rgba_from_icon_bitmaps(
          std::move(*color), [mask, width, height] { return read_bitmap(mask, width, height); },
          static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    }
  }
  // GetIconInfo hands the caller new bitmaps. They are deleted on every path after the colour
  // check, including failed reads.
  if (parts.hbmColor) DeleteObject(parts.hbmColor);
  if (parts.hbmMask) DeleteObject(parts.hbmMask);
  return image;
}

HICON resource_icon(WORD resource, int width, int height) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON, width, height, LR_SHARED));
}

}  // namespace orvik::platform::win32
