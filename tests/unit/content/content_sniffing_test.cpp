/*
 * Checks the media-type rules: the extension table, the choice between a sniffed type and the
 * extension, the binary signature table, and the HTML, XML and shell-script text tests. Helpers
 * build bodies byte by byte: raw byte lists, zero padding, stored ZIP local headers and ISO
 * base-media ftyp boxes. The last two tests run the sniffer over the WHATWG mime-sniffing test
 * data, read as JSON from the conformance folder. Each hex payload is decoded and filtered case by
 * case before comparing, and the number of cases actually checked is pinned.
 */
#include "content/content_sniffing.hpp"

#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace orvik::content {
namespace {

using namespace std::string_literals;

// Each int is narrowed to char, so values above 127 keep their byte pattern although char may be
// signed.
std::string bytes(std::initializer_list<int> values) {
  std::string result;
  for (const int value : values) result += static_cast<char>(value);
  return result;
}

// Pads with zero bytes up to `size`, or cuts the head if it is longer.
std::string padded(std::string head, std::size_t size) {
  head.resize(size, '\0');
  return head;
}

// A ZIP local file header for an entry stored without compression.
std::string zip_entry(std::string_view name, std::string_view data) {
  // The fixed leading bytes are kept zero in every field before the sizes, which makes the entry a
  // stored (uncompressed) one.
  std::string entry = bytes({0x50, 0x4B, 0x03, 0x04, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // Writes a 32-bit value little-endian, low byte first. For example, 5 becomes 05 00 00 00.
  auto put32 = [&entry](std::size_t value) {
    for (int shift = 0; shift < 32; shift += 8) entry += static_cast<char>((value >> shift) & 0xFF);
  };
  put32(data.size());  // compressed size
  put32(data.size());  // uncompressed size
  // The name length is written as 16 bits little-endian and followed by a zero extra-field length,
  // so the name starts straight after.
  entry += static_cast<char>(name.size() & 0xFF);
  entry += static_cast<char>(name.size() >> 8);
  entry += bytes({0, 0});
  entry.append(name).append(data);
  return entry;
}

std::string ftyp(std::string_view major, std::initializer_list<std::string_view> compatible) {
  // Only the low byte of the big-endian size is written, so a box must stay under 256 bytes. Three
  // compatible brands give 16 + 12 = 28.
  const std::size_t size = 16 + 4 * compatible.size();
  // The layout is size, "ftyp", the major brand, a zero minor version, then the compatible brands.
  // Brands are assumed to be four characters each.
  std::string box = bytes({0, 0, 0, static_cast<int>(size)}) + "ftyp" + std::string(major) + bytes({0, 0, 0, 0});
  for (const std::string_view brand : compatible) box.append(brand);
  return box;
}

TEST(ExtensionRule, ComparesTheTextAfterTheLastDotCaseSensitively) {
  // A std::map sorts the cases by path, so failures are reported in path order rather than listing
  // order.
  const std::map<std::string, std::string_view> cases{
      {"data.bin", "application/octet-stream"},
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"index.html", "text/html"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"app.js", "text/javascript"},
      {"app.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"clip.mp4", "video/mp4"},
      {"letter.rtf", "application/rtf"},
      {"logo.svg", "image/svg+xml"},
      {"notes.txt", "text/plain"},
      {"APP.JS", "text/html"},  // case matters
      {"about", "text/html"},
      {"js", "text/javascript"},  // no "." at all: the whole path is the extension
      {"archive.tar.gz", "text/html"},
      {"dir.v2/readme", "text/html"},
      {"trailing.", "text/html"},
      {"", "text/html"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(media_type_for_extension(path), expected) << path;
}

TEST(ContentType, SniffedTypeWinsUnlessNothingOrPlainTextIsFound) {
  struct Case {
    std::string path;
    std::string body;
    std::string_view expected;
  };
  // The sniffed type wins over the extension (notes.txt holding HTML, install.js holding a shell
  // script). The extension decides when sniffing finds nothing, as with plain words or an empty
  // body.
  const Case cases[] = {
      {"styles.css", "body { color: red }", "text/css"},
      {"app.js", "console.log(1)", "text/javascript"},
      {"notes.txt", "<html><body>x</body></html>", "text/html"},
      {"page.html", "plain words", "text/html"},
      {"about", "<!DOCTYPE html><html></html>", "text/html"},
      {"data.json", "{\"a\": 1}", "application/json"},
      {"feed.txt", "<?xml version=\"1.0\"?><feed/>", "text/xml"},
      {"install.js", "#!/bin/sh\necho hi\n", "text/x-shellscript"},
      {"image.txt", bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}), "image/png"},
      {"archive.tar.gz", bytes({0x1F, 0x8B, 0x08, 0, 0, 0}), "application/gzip"},
      {"empty.css", "", "text/css"},
      {"empty", "", "text/html"},
      // SVG goes by its extension even though it sniffs as XML.
      {"logo.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path, c.body), c.expected) << c.path << ": " << c.body;
}

TEST(Sniffing, SignatureTableRecognisesCommonFormats) {
  struct Case {
    std::string_view name;
    std::string body;
    std::string_view expected;
  };
  // The cases run in one loop, so a bad signature shows up as a failure naming its case rather
  // than stopping the test.
  const Case cases[] = {
      {"wasm", bytes({0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00}), "application/wasm"},
      {"ELF", bytes({0x7F, 'E', 'L', 'F', 2, 1, 1}), "application/x-executable"},
      {"PE", [] { std::string b = padded("MZ", 0x84); b[0x3C] = char(0x80); b.replace(0x80, 4, "PE\0\0"s); return b; }(),
       "application/vnd.microsoft.portable-executable"},
      {"Mach-O", bytes({0xCF, 0xFA, 0xED, 0xFE, 7, 0, 0, 1}), "application/x-mach-binary"},
      {"deb", "!<arch>\ndebian-binary   ", "application/vnd.debian.binary-package"},
      {"static library", "!<arch>\n/               ", "application/x-archive"},
      {"PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), "image/png"},
      {"JPEG", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}), "image/jpeg"},
      {"GIF", "GIF89a\x01\x00\x01\x00", "image/gif"},
      {"WebP", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"BMP", padded("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28"s, 26), "image/bmp"},
      {"ICO", bytes({0, 0, 1, 0, 1, 0, 16, 16}), "image/vnd.microsoft.icon"},
      {"TIFF", bytes({'I', 'I', 0x2A, 0, 8, 0, 0, 0}), "image/tiff"},
      {"AVIF", ftyp("avif", {"mif1", "miaf"}), "image/avif"},
      {"HEIC", ftyp("heic", {"mif1"}), "image/heic"},
      {"MP4 by major brand", ftyp("isom", {"iso2", "avc1", "mp41"}), "video/mp4"},
      {"M4A beats its compatible brands", ftyp("M4A ", {"isom", "mp42"}), "audio/mp4"},
      {"MP4 by compatible brand", ftyp("XXXX", {"YYYY", "mp42"}), "video/mp4"},
      {"QuickTime", ftyp("qt  ", {}), "video/quicktime"},
      {"WebM", bytes({0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x82, 0x84, 'w', 'e', 'b', 'm'}), "video/webm"},
      {"Matroska", bytes({0x1A, 0x45, 0xDF, 0xA3, 0x42, 0x82, 0x88, 'm', 'a', 't', 'r', 'o', 's', 'k', 'a'}), "video/x-matroska"},
      {"AVI", "RIFF\0\0\0\0AVI LIST"s, "video/x-msvideo"},
      {"MP3 with ID3", "ID3\x04\0\0\0\0\x01\x00"s, "audio/mpeg"},
      {"MP3 frame", bytes({0xFF, 0xFB, 0x90, 0x64}), "audio/mpeg"},
      {"FLAC", "fLaC\0\0\0\x22"s, "audio/x-flac"},
      {"WAVE", "RIFF\0\0\0\0WAVEfmt "s, "audio/x-wav"},
      {"Ogg", "OggS\0\x02"s, "audio/ogg"},
      {"AMR before shell scripts", "#!AMR\n\x3c"s, "audio/amr"},
      {"WOFF", "wOFF\0\1\0\0"s, "font/woff"},
      {"WOFF2", "wOF2\0\1\0\0"s, "font/woff2"},
      {"TrueType", bytes({0, 1, 0, 0, 0, 0x0E, 0, 0x80}), "font/ttf"},
      {"OpenType", "OTTO\0\x0B"s, "font/otf"},
      {"PDF", "%PDF-1.7\n", "application/pdf"},
      {"PostScript", "%!PS-Adobe-3.0\n", "application/postscript"},
      {"RTF", "{\\rtf1\\ansi", "application/rtf"},
      {"OLE", bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), "application/x-ole-storage"},
      {"ZIP", zip_entry("readme.txt", "hello"), "application/zip"},
      {"DOCX", zip_entry("[Content_Types].xml", "<Types/>") + zip_entry("word/document.xml", "<w/>"),
       "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"XLSX", zip_entry("xl/workbook.xml", "<x/>"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"EPUB", zip_entry("mimetype", "application/epub+zip") + zip_entry("META-INF/container.xml", ""),
       "application/epub+zip"},
      {"ODT", zip_entry("mimetype", "application/vnd.oasis.opendocument.text"),
       "application/vnd.oasis.opendocument.text"},
      {"ZIP announcing an unknown type", zip_entry("mimetype", "text/html\r\nX-Evil: 1"), "application/zip"},
      {"truncated ZIP", bytes({0x50, 0x4B, 0x03, 0x04, 20, 0}), "application/zip"},
      {"gzip", bytes({0x1F, 0x8B, 0x08, 0}), "application/gzip"},
      {"bzip2", "BZh91AY&SY", "application/x-bzip2"},
      {"xz", bytes({0xFD, '7', 'z', 'X', 'Z', 0}), "application/x-xz"},
      {"7z", bytes({'7', 'z', 0xBC, 0xAF, 0x27, 0x1C}), "application/x-7z-compressed"},
      {"RAR", "Rar!\x1A\x07\x01\x00"s, "application/vnd.rar"},
      {"zstd", bytes({0x28, 0xB5, 0x2F, 0xFD}), "application/zstd"},
      {"tar", padded(std::string(257, 'f') + "ustar\0"s, 512), "application/x-tar"},
      {"SQLite", "SQLite format 3\0"s, "application/vnd.sqlite3"},
      {"qcow", bytes({'Q', 'F', 'I', 0xFB, 0, 0, 0, 3}), "application/x-qemu-disk"},
      {"ISO 9660", padded(std::string(0x8001, '\0') + "CD001", 0x8800), "application/x-iso9660-image"},
  };
  for (const Case& c : cases) EXPECT_EQ(sniff_media_type(c.body), c.expected) << c.name;
}

TEST(Sniffing, ShortTextThatResemblesAMagicNumberStaysText) {
  // Each text starts with a format's magic number but lacks the bytes that must follow it, so the
  // sniffer has to check more than the prefix.
  const std::string_view texts[] = {
      "BMW owners club",   // "BM" without a bitmap header
      "ID3,name,price\n",  // "ID3" without a tag header
      "BZh is not a bzip2 stream",
      "MZ is only a DOS stub without a PE header........................................",
      "OggS without the version byte",
      "LZIP text",
      "",
  };
  for (const std::string_view text : texts) EXPECT_EQ(sniff_media_type(text), std::nullopt) << text;
}

TEST(Sniffing, HtmlNeedsAKnownTagAndATerminatorAfterWhiteSpaceOnly) {
  struct Case {
    std::string body;
    bool html;
  };
  // Only tab, LF, FF, CR and space may come before the tag, the tag must be on a fixed list, and
  // it must be followed by a space or '>'. Tag and doctype match case-insensitively, and a comment
  // opener "<!--" needs no terminator.
  const Case cases[] = {
      {"<!DOCTYPE html>\n<html>", true},
      {"<!doctype HTML ", true},
      {"\t\n\f\r <html>", true},
      {"<head>", true},
      {"<script src=x>", true},
      {"<iframe>", true},
      {"<h1>Title</h1>", true},
      {"<div class=a>", true},
      {"<font>", true},
      {"<table>", true},
      {"<a href=x>", true},
      {"<style>", true},
      {"<title>", true},
      {"<b>", true},
      {"<body>", true},
      {"<br>", true},
      {"<p>", true},
      {"<!-- comment -->", true},
      {"<!-->", true},
      {"<html", false},          // no terminator
      {"<htmlx>", false},        // another tag
      {"<html\t>", false},       // tab does not terminate
      {"<h2>", false},
      {"<span>", false},
      {"<svg>", false},
      {"x<html>", false},
      {"\v<html>", false},           // vertical tab is not white space here
      {"\xEF\xBB\xBF<html>", false},  // nor is a byte-order mark
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(looks_like_html(c.body), c.html) << c.body;
    // The second check confirms that sniff_media_type reports HTML in exactly the cases
    // looks_like_html accepts.
    EXPECT_EQ(sniff_media_type(c.body) == std::optional<std::string_view>("text/html"), c.html) << c.body;
  }
}

TEST(Sniffing, XmlAndShellScripts) {
  // "<?xml" matches case-insensitively after any mix of white space and byte-order marks, but
  // needs all five characters with no gap.
  EXPECT_TRUE(looks_like_xml("<?xml version=\"1.0\"?>"));
  EXPECT_TRUE(looks_like_xml("<?XML"));
  EXPECT_TRUE(looks_like_xml(" \r\n<?xml"));
  EXPECT_TRUE(looks_like_xml("\xEF\xBB\xBF<?xml"));
  EXPECT_TRUE(looks_like_xml("\n\xEF\xBB\xBF \xEF\xBB\xBF<?xml"));
  EXPECT_FALSE(looks_like_xml("<?xm"));
  EXPECT_FALSE(looks_like_xml("<? xml"));
  EXPECT_FALSE(looks_like_xml("<svg/>"));
  EXPECT_EQ(sniff_media_type("\xEF\xBB\xBF<?xml version='1.0'?>"), "text/xml");

  // A script needs "#!/" at the very first byte: "#!" alone, or a leading space, is not enough.
  EXPECT_TRUE(looks_like_shell_script("#!/"));
  EXPECT_FALSE(looks_like_shell_script("#!"));
  EXPECT_FALSE(looks_like_shell_script(" #!/bin/sh"));
  EXPECT_EQ(sniff_media_type("#!/usr/bin/env node\n"), "text/x-shellscript");
}

// ORVIK_CONFORMANCE_DIR comes from the build. A missing file fails the expectation, and parsing
// the empty text then throws, which fails the test.
boost::json::value read_json(const std::string& relative) {
  std::ifstream file(std::string(ORVIK_CONFORMANCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(file) << relative;
  std::stringstream text;
  text << file.rdbuf();
  return boost::json::parse(text.str());
}

// Reads whitespace-separated hex pairs, each into one byte; for example "3c 68" becomes "<h". A
// token that is not hex makes std::stoi throw.
std::string decode_payload(std::string_view hex) {
  std::string result;
  std::istringstream digits{std::string(hex)};
  std::string pair;
  while (digits >> pair) result += static_cast<char>(std::stoi(pair, nullptr, 16));
  return result;
}

// Each header is a [name, value] pair. Only an exact, case-sensitive match of both asks for no
// sniffing.
bool asks_for_no_sniffing(const boost::json::array& headers) {
  for (const auto& header : headers) {
    const auto& pair = header.as_array();
    if (pair[0].as_string() == "X-Content-Type-Options" && pair[1].as_string() == "nosniff") return true;
  }
  return false;
}

// The HTML and XML rules against the scriptable-type cases of the WHATWG sniffing tests: every
// case in which the browser sniffs (no "nosniff"; no Content-Type, an empty, bogus or unknown
// one). A browser calls everything that is not markup, PDF or PostScript "text/plain", which is
// what this sniffer's "nothing" amounts to.
TEST(SniffingConformance, ScriptableTypesOfTheWhatwgTests) {
  const auto cases = read_json("wpt-mimesniff/scriptable-mime-types.json").as_array();
  int checked = 0;
  for (const auto& entry : cases) {
    const auto& test = entry.as_object();
    if (asks_for_no_sniffing(test.at("headers").as_array())) continue;
    const std::string body = decode_payload(test.at("payload").as_string());
    const std::string_view expected = test.at("expected_mime_type").as_string();
    // A browser's "text/plain" stands for this sniffer finding nothing, so "nothing" is compared
    // as that string.
    EXPECT_EQ(sniff_media_type(body).value_or("text/plain"), expected) << test.at("description").as_string();
    ++checked;
  }
  // Pinning the count makes any change in the data or in the filter above show up, rather than
  // cases being skipped silently.
  EXPECT_EQ(checked, 2214);
}

// The binary signatures against the unknown-type cases that a browser recognises as an image,
// audio, video or archive: this table must find the same kind of content. Its own names may
// differ (it calls an Ogg file "audio/ogg" where a browser says "application/ogg").
TEST(SniffingConformance, BinarySignaturesOfTheWhatwgTestsFindTheSameKind) {
  // Maps a browser's name to this table's name for the same format. These cases must match
  // exactly.
  const std::map<std::string_view, std::string_view> own_names{
      {"application/ogg", "audio/ogg"},
      {"application/x-gzip", "application/gzip"},
      {"application/zip", "application/zip"},
      {"application/x-rar-compressed", "application/vnd.rar"},
  };
  // Cases whose payload is a bare magic number that this table deliberately wants more of,
  // because such short ASCII starts are common in text files.
  const std::map<std::string_view, std::string_view> stricter{
      {"BMP", "only \"BM\""},
      {"ID3v2-tagged MP3", "only \"ID3\""},
  };
  const auto cases = read_json("wpt-mimesniff/unknown-mime-types.json").as_array();
  int checked = 0;
  for (const auto& entry : cases) {
    const auto& test = entry.as_object();
    const std::string_view description = test.at("description").as_string();
    const std::string_view expected = test.at("expected_mime_type").as_string();
    const std::string body = decode_payload(test.at("payload").as_string());
    const auto sniffed = sniff_media_type(body);
    // Stricter cases must give nothing and are left out of the count.
    if (stricter.contains(description)) {
      EXPECT_EQ(sniffed, std::nullopt) << description;
      continue;
    }
    if (const auto own = own_names.find(expected); own != own_names.end()) {
      EXPECT_EQ(sniffed, own->second) << description;
      ++checked;
      continue;
    }
    // The kind keeps the text up to and including the first '/'. With no '/', find gives npos,
    // npos + 1 wraps to 0, and the kind is empty, so the case is skipped.
    const std::string_view kind = expected.substr(0, expected.find('/') + 1);
    if (kind != "image/" && kind != "audio/" && kind != "video/") continue;
    // ASSERT stops the test at the first unrecognised payload, since dereferencing `sniffed` below
    // needs a value.
    ASSERT_TRUE(sniffed.has_value()) << description;
    EXPECT_TRUE(sniffed->starts_with(kind)) << description << ": " << *sniffed;
    ++checked;
  }
  // Only cases that were compared count, so this number tracks both the data and the two filters.
  EXPECT_EQ(checked, 25);
}

}  // namespace
}  // namespace orvik::content
