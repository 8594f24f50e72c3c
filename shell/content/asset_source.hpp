#pragma once
// The embedded local content: compressed files by key, and the policy hashes of their inline
// code. Keys are paths below the front-end folder with forward slashes and one leading "/",
// compared byte for byte.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::content {

struct PolicyHash {
  enum class Kind { script, style };
  Kind kind;
  std::string_view source;  // complete source text: 'sha256-…'
};

struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> stored;  // Brotli-compressed
};

struct PageHashes {
  std::string_view key;
  std::span<const PolicyHash> hashes;
};

// A view of tables that live in static storage (generated at build time, or a test's fixture).
// `entries` and `page_hashes` are sorted by key in byte order.
struct AssetTable {
  std::span<const AssetEntry> entries;
  std::span<const PolicyHash> global_hashes;
  std::span<const PageHashes> page_hashes;
};

class AssetSource {
 public:
  explicit AssetSource(AssetTable table) : table_(table) {}

  // The decompressed content, or nothing for a missing key or a damaged stored entry.
  std::optional<std::string> get(std::string_view key) const;
  // Every (key, stored bytes) pair in table order.
  std::span<const AssetEntry> entries() const { return table_.entries; }
  // The global hashes, then the page's own.
  std::vector<PolicyHash> hashes_for(std::string_view key) const;

 private:
  AssetTable table_;
};

// The table generated from the front-end folder at build time.
AssetTable embedded_asset_table();

}  // namespace orvik::content
