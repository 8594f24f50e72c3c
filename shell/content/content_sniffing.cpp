/*
 * Chooses the Content-Type of a served asset from the first bytes of its body and falls back to a
 * table keyed by the path's extension. sniff_media_type walks the signature table in order and
 * returns the first answer. That answer is either the fixed type of a matcher or what a detector
 * works out from a container's contents. The text checks for HTML, XML and shell scripts run only
 * after every binary signature has failed. Reads go through has_bytes and has_text, which check
 * bounds, or through the fixed-width readers, whose callers check the length first.
 */
#include "content/content_sniffing.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace orvik::content {

namespace {

// No bounds check here: each caller has already made sure `index` lies inside the body.
std::uint8_t byte_at(std::string_view body, std::size_t index) { return static_cast<std::uint8_t>(body[index]); }

// `expected` at `offset`, byte for byte; -1 matches any byte.
bool has_bytes(std::string_view body, std::size_t offset, std::initializer_list<int> expected) {
  // The offset is tested first so the subtraction cannot wrap. An offset past the end, or a body
  // too short for the whole pattern, is simply no match. Example: a 5-byte body with a 4-byte
  // pattern at offset 2 fails, because only 3 bytes remain.
  if (offset > body.size() || body.size() - offset < expected.size()) return false;
  std::size_t index = offset;
  for (const int value : expected) {
    if (value >= 0 && byte_at(body, index) != value) return false;
    ++index;
  }
  return true;
}

bool has_text(std::string_view body, std::size_t offset, std::string_view expected) {
  // The offset test is needed because substr throws std::out_of_range for a start past the end. A
  // start exactly at the end gives an empty tail, which matches only an empty text.
  return offset <= body.size() && body.substr(offset).starts_with(expected);
}

// Precondition for this reader and the two below it: the body holds at least four bytes from
// `offset`, or two for the 16-bit reader.
std::uint32_t read_u32_be(std::string_view body, std::size_t offset) {
  return (std::uint32_t{byte_at(body, offset)} << 24) | (std::uint32_t{byte_at(body, offset + 1)} << 16) |
         (std::uint32_t{byte_at(body, offset + 2)} << 8) | std::uint32_t{byte_at(body, offset + 3)};
}

std::uint32_t read_u32_le(std::string_view body, std::size_t offset) {
  return (std::uint32_t{byte_at(body, offset + 3)} << 24) | (std::uint32_t{byte_at(body, offset + 2)} << 16) |
         (std::uint32_t{byte_at(body, offset + 1)} << 8) | std::uint32_t{byte_at(body, offset)};
}

std::uint16_t read_u16_le(std::string_view body, std::size_t offset) {
  return static_cast<std::uint16_t>(byte_at(body, offset) | (byte_at(body, offset + 1) << 8));
}

// Only the form at offset 8 is compared, and the four bytes between the two texts are not checked.
// A form longer than four characters, as for WebP, extends the comparison past offset 12.
bool is_riff(std::string_view body, std::string_view form) {
  return has_text(body, 0, "RIFF") && has_text(body, 8, form);
}

// --- detectors for containers whose type depends on what they hold ---

// ISO base media files ("ftyp" box first): the major brand decides, else the first compatible
// brand that is known.
std::optional<std::string_view> media_type_of_brand(std::string_view brand) {
  struct Brand {
    std::string_view name;  // three characters match as a prefix, four exactly
    std::string_view media_type;
  };
  static constexpr std::array<Brand, 27> brands{{
      {"avif", "image/avif"},        {"avis", "image/avif"},        {"heic", "image/heic"},
      {"heix", "image/heic"},        {"heim", "image/heic"},        {"heis", "image/heic"},
      {"hevc", "image/heic-sequence"}, {"hevx", "image/heic-sequence"}, {"mif1", "image/heif"},
      {"msf1", "image/heif-sequence"}, {"crx ", "image/x-canon-cr3"}, {"M4A ", "audio/mp4"},
      {"M4B ", "audio/mp4"},         {"M4V ", "video/x-m4v"},       {"M4VH", "video/x-m4v"},
      {"M4VP", "video/x-m4v"},       {"qt  ", "video/quicktime"},   {"3g2", "video/3gpp2"},
      {"3gp", "video/3gpp"},         {"mp4", "video/mp4"},          {"isom", "video/mp4"},
      {"iso2", "video/mp4"},         {"avc1", "video/mp4"},         {"mmp4", "video/mp4"},
      {"dash", "video/mp4"},         {"MSNV", "video/mp4"},         {"f4v ", "video/x-f4v"},
  }};
  // Names are tried in table order and the first hit wins. Example: the brand "mp42" matches the
  // three-character "mp4" as a prefix and gives video/mp4. "avif" must match all four characters,
  // and "3g2" is tried before "3gp".
  for (const Brand& known : brands) {
    if (brand.starts_with(known.name) && (known.name.size() == 3 || brand == known.name)) return known.media_type;
  }
  return std::nullopt;
}

std::optional<std::string_view> detect_iso_media(std::string_view body) {
  // The "ftyp" test already proves the body has at least eight bytes; the size check adds the four
  // bytes of the major brand read below.
  if (!has_text(body, 4, "ftyp") || body.size() < 12) return std::nullopt;
  const std::size_t box_size = read_u32_be(body, 0);
  // The box size is the big-endian value of the first four bytes, and it must at least cover the
  // size, the type and the major brand.
  if (box_size < 12) return std::nullopt;
  if (auto major = media_type_of_brand(body.substr(8, 4))) return major;
  // Compatible brands start at offset 16, leaving bytes 12 to 15 unread, and are read only while
  // inside both the box and the body. Example: a box size of 24 in a 100-byte body reads brands at
  // offsets 16 and 20.
  const std::size_t end = std::min(box_size, body.size());
  for (std::size_t offset = 16; offset + 4 <= end; offset += 4) {
    if (auto compatible = media_type_of_brand(body.substr(offset, 4))) return compatible;
  }
  return std::nullopt;
}

// Matroska and its WebM profile share one header; the document type tells them apart.
std::optional<std::string_view> detect_matroska(std::string_view body) {
  if (!has_bytes(body, 0, {0x1A, 0x45, 0xDF, 0xA3})) return std::nullopt;
  constexpr std::size_t header_window = 4096;
  // The text "webm" counts anywhere in the first 4096 bytes, whatever element it sits in. A
  // shorter body is searched whole.
  if (body.substr(0, header_window).find("webm") != std::string_view::npos) return "video/webm";
  return "video/x-matroska";
}

// ZIP archives, and the document formats that are ZIP archives underneath, told apart by the
// names of their first entries.
std::optional<std::string_view> detect_zip(std::string_view body) {
  // Three start signatures are accepted, but the entry walk below looks only for the first of
  // them. With either of the other two, the walk stops at once and the answer is plain ZIP.
  if (!has_bytes(body, 0, {0x50, 0x4B, 0x03, 0x04}) && !has_bytes(body, 0, {0x50, 0x4B, 0x05, 0x06}) &&
      !has_bytes(body, 0, {0x50, 0x4B, 0x07, 0x08})) {
    return std::nullopt;
  }
  // Media types announced by a stored "mimetype" first entry; only these are ever returned.
  static constexpr std::array<std::string_view, 7> announced{
      "application/epub+zip",
      "application/vnd.oasis.opendocument.text",
      "application/vnd.oasis.opendocument.spreadsheet",
      "application/vnd.oasis.opendocument.presentation",
      "application/vnd.oasis.opendocument.graphics",
      "application/vnd.oasis.opendocument.formula",
      "application/vnd.oasis.opendocument.chart",
  };
  constexpr std::size_t local_header_size = 30;
  constexpr int entries_examined = 32;
  std::size_t offset = 0;
  for (int entry = 0; entry < entries_examined; ++entry) {
    // The walk follows local headers back to back from offset zero. It stops at the first position
    // without one, at a header cut short by the end of the body, or after 32 entries.
    if (!has_bytes(body, offset, {0x50, 0x4B, 0x03, 0x04}) || body.size() - offset < local_header_size) break;
    const std::uint16_t flags = read_u16_le(body, offset + 6);
    const std::uint32_t compressed_size = read_u32_le(body, offset + 18);
    // The fields are little-endian values at fixed offsets inside the 30-byte header, and the
    // length check above keeps all four reads inside the body.
    const std::uint16_t name_size = read_u16_le(body, offset + 26);
    const std::uint16_t extra_size = read_u16_le(body, offset + 28);
    const std::size_t name_start = offset + local_header_size;
    // A name that runs past the end stops the walk. data_start can still lie beyond the body
    // because of extra_size, and the later checks allow for that.
    if (body.size() - name_start < name_size) break;
    const std::string_view name = body.substr(name_start, name_size);
    const std::size_t data_start = name_start + name_size + extra_size;

    // Only a first entry named "mimetype" is consulted. Its data is compared with each announced
    // type as a prefix, so the stored text may continue after the type. A data start past the end
    // matches nothing.
    if (entry == 0 && name == "mimetype") {
      for (const std::string_view media_type : announced) {
        if (has_text(body, data_start, media_type)) return media_type;
      }
    }
    // Any examined entry can decide by the folder prefix of its name. Names are compared with
    // exact case.
    if (name.starts_with("word/")) return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    if (name.starts_with("xl/")) return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (name.starts_with("ppt/")) return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    if (name == "AndroidManifest.xml") return "application/vnd.android.package-archive";

    // With a trailing data descriptor the size is not known here, so the walk ends.
    constexpr std::uint16_t has_data_descriptor = 0x0008;
    // When the descriptor flag is set but the compressed size is not zero, that size is trusted
    // and the walk goes on.
    if ((flags & has_data_descriptor) != 0 && compressed_size == 0) break;
    // An entry whose data would run past the body ends the walk; otherwise the next header is
    // expected right after the data.
    if (data_start > body.size() || body.size() - data_start < compressed_size) break;
    offset = data_start + compressed_size;
  }
  // Reached whenever a start signature is present but no entry decided, including when the walk
  // stopped early or never began.
  return "application/zip";
}

// --- signatures with a fixed answer ---

bool is_portable_executable(std::string_view body) {
  constexpr std::size_t header_pointer = 0x3C;
  // The little-endian value at header_pointer gives the offset of the second signature. has_bytes
  // treats an offset past the body as no match.
  if (!has_text(body, 0, "MZ") || body.size() < header_pointer + 4) return false;
  return has_bytes(body, read_u32_le(body, header_pointer), {0x50, 0x45, 0x00, 0x00});
}

bool is_bmp(std::string_view body) {
  // "BM" alone is too common at the start of text; the info header size must be a known one.
  constexpr std::size_t info_header_size = 14;
  // The little-endian value at offset 14 must equal one of the listed sizes; the length check
  // covers that four-byte read.
  if (!has_text(body, 0, "BM") || body.size() < info_header_size + 4) return false;
  constexpr std::array<std::uint32_t, 7> known_sizes{12, 40, 52, 56, 64, 108, 124};
  return std::ranges::find(known_sizes, read_u32_le(body, info_header_size)) != known_sizes.end();
}

bool is_id3_tagged(std::string_view body) {
  // "ID3", a major version 2 to 4, a revision, flags, and a size of four 7-bit bytes.
  constexpr std::size_t header_size = 10;
  if (!has_text(body, 0, "ID3") || body.size() < header_size) return false;
  const std::uint8_t major = byte_at(body, 3);
  // Byte 3 is the major version and byte 4 the revision. Byte 5, the flags, is not checked, and
  // each of the four size bytes must have its high bit clear.
  if (major < 2 || major > 4 || byte_at(body, 4) == 0xFF) return false;
  return std::ranges::all_of(body.substr(6, 4), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

bool is_mpeg_audio_frame(std::string_view body) {
  return has_bytes(body, 0, {0xFF, 0xFB}) || has_bytes(body, 0, {0xFF, 0xF3}) || has_bytes(body, 0, {0xFF, 0xF2});
}

bool is_bzip2(std::string_view body) {
  // Ten bytes are needed: three of text, a level digit from '1' to '9', and six signature bytes at
  // offset 4.
  if (!has_text(body, 0, "BZh") || body.size() < 10) return false;
  const char level = body[3];
  return level >= '1' && level <= '9' &&
         (has_bytes(body, 4, {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}) ||
          has_bytes(body, 4, {0x17, 0x72, 0x45, 0x38, 0x50, 0x90}));
}

bool is_tar(std::string_view body) {
  // Both forms are looked for at offset 257, so a body that does not reach past that offset plus
  // the pattern is never tar.
  constexpr std::size_t magic_offset = 257;
  return has_bytes(body, magic_offset, {0x75, 0x73, 0x74, 0x61, 0x72, 0x00}) ||
         has_bytes(body, magic_offset, {0x75, 0x73, 0x74, 0x61, 0x72, 0x20, 0x20, 0x00});
}

bool is_iso9660(std::string_view body) {
  // The text is looked for at three fixed offsets, so a body shorter than the first of them never
  // matches.
  return has_text(body, 0x8001, "CD001") || has_text(body, 0x8801, "CD001") || has_text(body, 0x9001, "CD001");
}

bool is_apple_disk_image(std::string_view body) {
  constexpr std::size_t trailer_size = 512;
  // The marker is expected at the start of the last 512 bytes, so the body must be at least that
  // long.
  return body.size() >= trailer_size && has_text(body, body.size() - trailer_size, "koly");
}

// An entry carries either `matches` together with its fixed `media_type`, or a `detect` function
// with an empty type. Table order settles overlaps, because the first entry that answers wins. For
// example, the Debian package entry must stay ahead of the generic archive entry, whose text it
// begins with. A detector that answers nothing lets the walk continue.
struct Signature {
  std::string_view media_type;  // the answer when `matches` holds
  bool (*matches)(std::string_view body) = nullptr;
  std::optional<std::string_view> (*detect)(std::string_view body) = nullptr;  // or a detector
};

// clang-format off
const std::array signatures{
    // executables and libraries
    Signature{"application/wasm", [](std::string_view b) { return has_bytes(b, 0, {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00}); }},
    Signature{"application/x-executable", [](std::string_view b) { return has_bytes(b, 0, {0x7F, 0x45, 0x4C, 0x46}); }},
    Signature{"application/vnd.microsoft.portable-executable", is_portable_executable},
    Signature{"application/x-mach-binary", [](std::string_view b) {
      return has_bytes(b, 0, {0xFE, 0xED, 0xFA, 0xCE}) || has_bytes(b, 0, {0xFE, 0xED, 0xFA, 0xCF}) ||
             has_bytes(b, 0, {0xCE, 0xFA, 0xED, 0xFE}) || has_bytes(b, 0, {0xCF, 0xFA, 0xED, 0xFE}); }},
    Signature{"application/vnd.android.dex", [](std::string_view b) { return has_text(b, 0, "dex\n") && has_bytes(b, 7, {0x00}); }},
    Signature{"application/vnd.debian.binary-package", [](std::string_view b) { return has_text(b, 0, "!<arch>\ndebian-binary"); }},
    Signature{"application/x-archive", [](std::string_view b) { return has_text(b, 0, "!<arch>\n"); }},
    // images
    Signature{"image/png", [](std::string_view b) { return has_bytes(b, 0, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}); }},
    Signature{"image/jpeg", [](std::string_view b) { return has_bytes(b, 0, {0xFF, 0xD8, 0xFF}); }},
    Signature{"image/gif", [](std::string_view b) { return has_text(b, 0, "GIF87a") || has_text(b, 0, "GIF89a"); }},
    Signature{"image/webp", [](std::string_view b) { return is_riff(b, "WEBPVP"); }},
    Signature{"image/bmp", is_bmp},
    Signature{"image/vnd.microsoft.icon", [](std::string_view b) { return has_bytes(b, 0, {0x00, 0x00, 0x01, 0x00}); }},
    Signature{"image/x-icon", [](std::string_view b) { return has_bytes(b, 0, {0x00, 0x00, 0x02, 0x00}); }},
    Signature{"image/tiff", [](std::string_view b) { return has_bytes(b, 0, {0x49, 0x49, 0x2A, 0x00}) || has_bytes(b, 0, {0x4D, 0x4D, 0x00, 0x2A}); }},
    Signature{"image/vnd.ms-photo", [](std::string_view b) { return has_bytes(b, 0, {0x49, 0x49, 0xBC}); }},
    Signature{"image/vnd.adobe.photoshop", [](std::string_view b) { return has_text(b, 0, "8BPS") && (has_bytes(b, 4, {0x00, 0x01}) || has_bytes(b, 4, {0x00, 0x02})); }},
    Signature{"image/jxl", [](std::string_view b) {
      return has_bytes(b, 0, {0xFF, 0x0A}) ||
             has_bytes(b, 0, {0x00, 0x00, 0x00, 0x0C, 0x4A, 0x58, 0x4C, 0x20, 0x0D, 0x0A, 0x87, 0x0A}); }},
    Signature{"image/jp2", [](std::string_view b) { return has_bytes(b, 0, {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A}); }},
    // ISO base media: images (AVIF, HEIF), audio and video
    Signature{{}, nullptr, detect_iso_media},
    // video
    Signature{{}, nullptr, detect_matroska},
    Signature{"video/x-msvideo", [](std::string_view b) { return is_riff(b, "AVI "); }},
    Signature{"video/x-flv", [](std::string_view b) { return has_bytes(b, 0, {0x46, 0x4C, 0x56, 0x01}); }},
    Signature{"video/mpeg", [](std::string_view b) { return has_bytes(b, 0, {0x00, 0x00, 0x01, 0xBA}) || has_bytes(b, 0, {0x00, 0x00, 0x01, 0xB3}); }},
    Signature{"video/x-ms-asf", [](std::string_view b) {
      return has_bytes(b, 0, {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}); }},
    // audio
    Signature{"audio/mpeg", [](std::string_view b) { return is_id3_tagged(b) || is_mpeg_audio_frame(b); }},
    Signature{"audio/aac", [](std::string_view b) { return has_bytes(b, 0, {0xFF, 0xF1}) || has_bytes(b, 0, {0xFF, 0xF9}); }},
    Signature{"audio/x-flac", [](std::string_view b) { return has_text(b, 0, "fLaC"); }},
    Signature{"audio/x-wav", [](std::string_view b) { return is_riff(b, "WAVE"); }},
    Signature{"audio/aiff", [](std::string_view b) { return has_text(b, 0, "FORM") && (has_text(b, 8, "AIFF") || has_text(b, 8, "AIFC")); }},
    Signature{"audio/ogg", [](std::string_view b) { return has_bytes(b, 0, {0x4F, 0x67, 0x67, 0x53, 0x00}); }},
    Signature{"audio/midi", [](std::string_view b) { return has_bytes(b, 0, {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06}); }},
    Signature{"audio/amr", [](std::string_view b) { return has_text(b, 0, "#!AMR\n") || has_text(b, 0, "#!AMR-WB\n"); }},
    // fonts
    Signature{"font/woff", [](std::string_view b) { return has_text(b, 0, "wOFF"); }},
    Signature{"font/woff2", [](std::string_view b) { return has_text(b, 0, "wOF2"); }},
    Signature{"font/ttf", [](std::string_view b) { return has_bytes(b, 0, {0x00, 0x01, 0x00, 0x00, 0x00}); }},
    Signature{"font/otf", [](std::string_view b) { return has_bytes(b, 0, {0x4F, 0x54, 0x54, 0x4F, 0x00}); }},
    Signature{"font/collection", [](std::string_view b) { return has_bytes(b, 0, {0x74, 0x74, 0x63, 0x66, 0x00}); }},
    // office documents
    Signature{"application/pdf", [](std::string_view b) { return has_text(b, 0, "%PDF-"); }},
    Signature{"application/postscript", [](std::string_view b) { return has_text(b, 0, "%!PS-Adobe-"); }},
    Signature{"application/rtf", [](std::string_view b) { return has_text(b, 0, "{\\rtf"); }},
    Signature{"application/x-ole-storage", [](std::string_view b) { return has_bytes(b, 0, {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}); }},
    Signature{{}, nullptr, detect_zip},  // also plain ZIP archives
    // archives
    Signature{"application/gzip", [](std::string_view b) { return has_bytes(b, 0, {0x1F, 0x8B, 0x08}); }},
    Signature{"application/x-bzip2", is_bzip2},
    Signature{"application/x-xz", [](std::string_view b) { return has_bytes(b, 0, {0xFD, 0x37, 0x7A, 0x58, 0x5A, 0x00}); }},
    Signature{"application/x-7z-compressed", [](std::string_view b) { return has_bytes(b, 0, {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C}); }},
    Signature{"application/vnd.rar", [](std::string_view b) {
      return has_bytes(b, 0, {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00}) || has_bytes(b, 0, {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00}); }},
    Signature{"application/zstd", [](std::string_view b) { return has_bytes(b, 0, {0x28, 0xB5, 0x2F, 0xFD}); }},
    Signature{"application/x-lz4", [](std::string_view b) { return has_bytes(b, 0, {0x04, 0x22, 0x4D, 0x18}); }},
    Signature{"application/x-lzip", [](std::string_view b) { return has_text(b, 0, "LZIP") && b.size() > 4 && (b[4] == 0 || b[4] == 1); }},
    Signature{"application/x-compress", [](std::string_view b) { return has_bytes(b, 0, {0x1F, 0x9D}) || has_bytes(b, 0, {0x1F, 0xA0}); }},
    Signature{"application/vnd.ms-cab-compressed", [](std::string_view b) { return has_bytes(b, 0, {0x4D, 0x53, 0x43, 0x46, 0x00, 0x00, 0x00, 0x00}); }},
    Signature{"application/x-rpm", [](std::string_view b) { return has_bytes(b, 0, {0xED, 0xAB, 0xEE, 0xDB}); }},
    Signature{"application/vnd.sqlite3", [](std::string_view b) { return has_bytes(b, 0, {0x53, 0x51, 0x4C, 0x69, 0x74, 0x65, 0x20, 0x66, 0x6F, 0x72, 0x6D, 0x61, 0x74, 0x20, 0x33, 0x00}); }},
    Signature{"application/x-tar", is_tar},
    // disk images
    Signature{"application/x-qemu-disk", [](std::string_view b) { return has_bytes(b, 0, {0x51, 0x46, 0x49, 0xFB}); }},
    Signature{"application/x-vhdx", [](std::string_view b) { return has_text(b, 0, "vhdxfile"); }},
    Signature{"application/x-vhd", [](std::string_view b) { return has_text(b, 0, "conectix"); }},
    Signature{"application/x-iso9660-image", is_iso9660},
    Signature{"application/x-apple-diskimage", is_apple_disk_image},
};
// clang-format on

bool is_whitespace_byte(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Only the letters a to z change; every other byte stays as it is, including bytes from 0x80
// upward.
char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view skip_whitespace(std::string_view body) {
  // An all-whitespace body gives an empty view.
  const auto first = std::ranges::find_if_not(body, is_whitespace_byte);
  return body.substr(static_cast<std::size_t>(first - body.begin()));
}

// `pattern` (upper case) at the start of `text`, letters compared without regard to case.
bool starts_with_ignoring_case(std::string_view text, std::string_view pattern) {
  // Text shorter than the pattern never matches. Only the text side is upper-cased, so a
  // lower-case letter in `pattern` could never match, and patterns must be written in upper case.
  if (text.size() < pattern.size()) return false;
  return std::ranges::equal(text.substr(0, pattern.size()), pattern,
                            [](char a, char b) { return ascii_upper(a) == b; });
}

}  // namespace

bool looks_like_html(std::string_view body) {
  static constexpr std::array<std::string_view, 17> tags{
      "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
      "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",   "<BR", "<P",  "<!--"};
  const std::string_view text = skip_whitespace(body);
  // Example: "  <div>" and "<P class=x>" match. "<div", "<br/>", "<b" followed by a newline, and
  // "<ABBR>" for the tag "<A" do not, because the byte after the tag must exist and be a space or
  // ">".
  return std::ranges::any_of(tags, [text](std::string_view tag) {
    // The tag must be followed by a tag-terminating byte: a space or ">".
    return text.size() > tag.size() && starts_with_ignoring_case(text, tag) &&
           (text[tag.size()] == ' ' || text[tag.size()] == '>');
  });
}

bool looks_like_xml(std::string_view body) {
  static constexpr std::array<std::string_view, 3> byte_order_marks{"\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE"};
  std::string_view text = body;
  // Whitespace and the marks are stripped in repeated passes until a pass removes nothing, so they
  // may be mixed in any order. Example: a mark, two spaces, then "<?xml version" counts as XML.
  for (;;) {
    const std::size_t before = text.size();
    text = skip_whitespace(text);
    for (const std::string_view mark : byte_order_marks) {
      if (text.starts_with(mark)) text.remove_prefix(mark.size());
    }
    if (text.size() == before) break;
  }
  return starts_with_ignoring_case(text, "<?XML");
}

// At least three bytes are needed, so a body of just "#!" is not a script.
bool looks_like_shell_script(std::string_view body) { return body.size() >= 3 && body.starts_with("#!"); }

std::optional<std::string_view> sniff_media_type(std::string_view body) {
  // Matchers give their fixed type, and a detector's empty answer moves on to the next entry.
  for (const Signature& signature : signatures) {
    if (signature.detect != nullptr) {
      if (auto detected = signature.detect(body)) return detected;
    } else if (signature.matches(body)) {
      return signature.media_type;
    }
  }
  // When nothing matches, the result is no answer, and the caller decides by the extension.
  if (looks_like_html(body)) return "text/html";
  if (looks_like_xml(body)) return "text/xml";
  if (looks_like_shell_script(body)) return "text/x-shellscript";
  return std::nullopt;
}

std::string_view media_type_for_extension(std::string_view path) {
  // The extension is the text after the last dot anywhere in the path, compared with exact case; a
  // path with no dot is compared whole. Example: "/a/app.js" gives text/javascript, while
  // "/a/APP.JS" and "/v1.2/readme" fall through to the default.
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);

  struct Extension {
    std::string_view name;
    std::string_view media_type;
  };
  static constexpr std::array<Extension, 16> table{{
      {"bin", "application/octet-stream"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (const Extension& entry : table) {
    if (entry.name == extension) return entry.media_type;
  }
  // Any extension not in the table is served as HTML.
  return "text/html";
}

std::string_view content_type_for(std::string_view path, std::string_view body) {
  // SVG is decided by the path alone. An SVG body that starts with an XML declaration would
  // otherwise be sniffed as text/xml.
  if (path.ends_with(".svg")) return media_type_for_extension(path);
  const auto sniffed = sniff_media_type(body);
  // A recognized signature beats the extension. Example: "/logo.png" holding PNG bytes gives
  // image/png, and "/app.js" holding script text gives text/javascript. "/data.bin" whose body
  // starts with "<div>" gives text/html rather than application/octet-stream.
  if (!sniffed || *sniffed == "text/plain") return media_type_for_extension(path);
  return *sniffed;
}

}  // namespace orvik::content
