#include "platform/browsing/download_names.hpp"

#include <array>

#include "support/text.hpp"

namespace orvik::platform::browsing {

namespace {

constexpr std::size_t max_name_bytes = 200;

// Characters that reorder or hide text and so can disguise an extension ("gpj.exe").
constexpr std::array<std::string_view, 12> direction_marks = {
    "\u200E", "\u200F", "\u202A", "\u202B", "\u202C", "\u202D", "\u202E",
    "\u2066", "\u2067", "\u2068", "\u2069", "\uFEFF"};

std::string without_control_characters(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool mark = false;
    for (auto direction : direction_marks) {
      if (text.substr(i).starts_with(direction)) {
        i += direction.size();
        mark = true;
        break;
      }
    }
    if (mark) continue;
    const auto byte = static_cast<unsigned char>(text[i]);
    // C0 controls, DEL, and the C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
    if (byte < 0x20 || byte == 0x7F) {
      ++i;
      continue;
    }
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      i += 2;
      continue;
    }
    kept += text[i++];
  }
  return kept;
}

// Cuts at most `bytes` bytes off the end without splitting a UTF-8 sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// The extension including its dot, when the name has one that is not the whole name.
std::size_t extension_start(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string clean_download_name(std::string_view suggested) {
  std::string name = utf8_lossy(suggested);
  // Separators first, so that a control character cannot hide one ("..\x01/").
  name = without_control_characters(name);
  if (const auto last = name.find_last_of("/\\"); last != std::string::npos) name.erase(0, last + 1);
  const auto first_kept = name.find_first_not_of(". \t");
  name.erase(0, first_kept == std::string::npos ? name.size() : first_kept);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return "download";
  if (name.size() > max_name_bytes) {
    const std::string_view view = name;
    std::string_view extension = view.substr(extension_start(view));
    if (extension.size() > 20) extension = {};
    std::string shortened(utf8_prefix(view.substr(0, extension_start(view)), max_name_bytes - extension.size()));
    shortened += extension;
    name = std::move(shortened);
  }
  return name;
}

std::string numbered_download_name(std::string_view name, unsigned number) {
  if (number == 0) return std::string(name);
  const auto split = extension_start(name);
  return std::string(name.substr(0, split)) + " (" + std::to_string(number) + ")" + std::string(name.substr(split));
}

std::optional<std::filesystem::path> reserve_download_path(const std::filesystem::path& folder,
                                                           std::string_view name, const ReserveFile& reserve,
                                                           unsigned max_tries) {
  for (unsigned number = 0; number < max_tries; ++number) {
    auto candidate = folder / numbered_download_name(name, number);
    if (reserve(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace orvik::platform::browsing
