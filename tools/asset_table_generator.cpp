// Compiles the front-end folder into the asset table: every file Brotli-compressed under its key
// (its path below the folder, forward slashes, one leading "/"), and for every HTML page the
// SHA-256 policy hashes of the inline blocks that no nonce placeholder admits. Writes one C++
// source that defines embedded_asset_table() from static data only.
//
// usage: asset_table_generator --frontend DIR --output FILE [--replace FROM TO]
//
// --replace rewrites every occurrence of FROM in the HTML pages before they are hashed and
// compressed. The build uses it to write its configured live address over the address that the
// source pages hold, so a test build's loading page forwards to its own server.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <brotli/encode.h>
#include <glib.h>

#include "inline_code_scan.hpp"

namespace fs = std::filesystem;
using orvik::tools::InlineBlock;

namespace {

struct Options {
  fs::path frontend;
  fs::path output;
  std::optional<std::pair<std::string, std::string>> replace;
};

struct Asset {
  std::string key;
  std::vector<std::uint8_t> stored;
  std::vector<std::pair<InlineBlock::Kind, std::string>> hashes;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

Options parse_options(int argc, char** argv) {
  Options options;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto value = [&](std::size_t offset) -> std::string {
      if (i + offset >= args.size()) fail("missing value after " + std::string(args[i]));
      return std::string(args[i + offset]);
    };
    if (args[i] == "--frontend") {
      options.frontend = value(1);
      i += 1;
    } else if (args[i] == "--output") {
      options.output = value(1);
      i += 1;
    } else if (args[i] == "--replace") {
      options.replace.emplace(value(1), value(2));
      i += 2;
    } else {
      fail("unknown argument " + std::string(args[i]));
    }
  }
  if (options.frontend.empty() || options.output.empty()) {
    fail("usage: asset_table_generator --frontend DIR --output FILE [--replace FROM TO]");
  }
  return options;
}

// The replacement lands inside HTML attributes and single-quoted script strings: a character
// that would end either, or break the line, is refused rather than written into a broken page.
void check_replacement(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '\'' || c == '"' || c == '\\' || c == '<' || c == '>' || c == '`') {
      fail("the replacement text \"" + text + "\" holds a character that cannot stand in a page's script string");
    }
  }
}

bool is_html(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return extension == ".html" || extension == ".htm";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::vector<std::uint8_t> compress(const std::string& content) {
  std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(content.size()));
  std::size_t stored_size = stored.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, content.size(),
                             reinterpret_cast<const std::uint8_t*>(content.data()), &stored_size, stored.data())) {
    fail("Brotli compression failed");
  }
  stored.resize(stored_size);
  return stored;
}

// 'sha256-' + standard Base64 of the digest (padding kept), quotes included: 53 characters.
std::string sha256_source(const std::string& text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  gsize digest_size = sizeof digest;
  g_checksum_get_digest(checksum, digest, &digest_size);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, digest_size);
  std::string source = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return source;
}

std::vector<Asset> collect_assets(const Options& options) {
  if (!fs::is_directory(options.frontend)) fail("the front-end folder " + options.frontend.string() + " does not exist");
  std::vector<Asset> assets;
  for (const auto& item : fs::recursive_directory_iterator(options.frontend)) {
    if (!item.is_regular_file()) continue;
    Asset asset;
    asset.key = "/" + item.path().lexically_relative(options.frontend).generic_string();
    std::string content = read_file(item.path());
    if (is_html(item.path())) {
      if (options.replace) replace_all(content, options.replace->first, options.replace->second);
      for (const InlineBlock& block : orvik::tools::blocks_needing_hash(content)) {
        asset.hashes.emplace_back(block.kind, sha256_source(block.text));
      }
    }
    asset.stored = compress(content);
    assets.push_back(std::move(asset));
  }
  // Byte order, as the run-time lookup compares keys.
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });
  return assets;
}

// A string_view over a C++ literal that holds exactly these bytes.
std::string view_literal(std::string_view bytes) {
  std::string literal = "std::string_view(\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("/._-+=' ").find(c) != std::string_view::npos) {
      literal += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      literal += escape;
    }
  }
  return literal + "\", " + std::to_string(bytes.size()) + ")";
}

std::string kind_name(InlineBlock::Kind kind) {
  return kind == InlineBlock::Kind::script ? "PolicyHash::Kind::script" : "PolicyHash::Kind::style";
}

std::string generate_source(const std::vector<Asset>& assets) {
  std::ostringstream out;
  out << "// Generated by asset_table_generator from the front-end folder; do not edit.\n"
         "#include \"content/asset_source.hpp\"\n\n"
         "namespace orvik::content {\n\nnamespace {\n\n";

  for (std::size_t a = 0; a < assets.size(); ++a) {
    out << "// entry " << a << ": " << assets[a].stored.size() << " stored bytes\n"
        << "constexpr std::uint8_t stored_" << a << "[] = {";
    const auto& stored = assets[a].stored;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(stored[i]) << ",";
    }
    out << "\n};\n";
  }

  std::size_t hashed_pages = 0;
  for (std::size_t a = 0; a < assets.size(); ++a) {
    if (assets[a].hashes.empty()) continue;
    ++hashed_pages;
    out << "constexpr PolicyHash hashes_" << a << "[] = {\n";
    for (const auto& [kind, source] : assets[a].hashes) {
      out << "    {" << kind_name(kind) << ", " << view_literal(source) << "},\n";
    }
    out << "};\n";
  }

  if (!assets.empty()) {
    out << "\nconstexpr AssetEntry entries[] = {\n";
    for (std::size_t a = 0; a < assets.size(); ++a) {
      out << "    {" << view_literal(assets[a].key) << ", std::span<const std::uint8_t>(stored_" << a << ")},\n";
    }
    out << "};\n";
  }
  if (hashed_pages != 0) {
    out << "\nconstexpr PageHashes page_hashes[] = {\n";
    for (std::size_t a = 0; a < assets.size(); ++a) {
      if (assets[a].hashes.empty()) continue;
      out << "    {" << view_literal(assets[a].key) << ", std::span<const PolicyHash>(hashes_" << a << ")},\n";
    }
    out << "};\n";
  }

  out << "\n}  // namespace\n\n"
         "AssetTable embedded_asset_table() {\n"
         "  return AssetTable{\n"
      << "      " << (assets.empty() ? "{}" : "entries") << ",\n"
      << "      {},  // no hashes apply to every page\n"
      << "      " << (hashed_pages == 0 ? "{}" : "page_hashes") << ",\n"
      << "  };\n}\n\n}  // namespace orvik::content\n";
  return out.str();
}

// Written beside the target and renamed over it, so that a failed run leaves no half a table.
void write_output(const fs::path& output, const std::string& text) {
  fs::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) fail("cannot write " + partial.string());
  }
  fs::rename(partial, output);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_options(argc, argv);
    if (options.replace) check_replacement(options.replace->second);
    write_output(options.output, generate_source(collect_assets(options)));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "asset_table_generator: %s\n", error.what());
    return 1;
  }
}
