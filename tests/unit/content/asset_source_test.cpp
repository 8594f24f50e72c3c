/*
 * Checks that AssetSource returns each stored entry's decompressed content under its exact key,
 * gives nothing for damaged Brotli streams just as for missing keys, and puts the global policy
 * hashes before a page's own. Hand-made tables are built with the Brotli encoder through
 * TableFixture, which owns the compressed bytes and hands AssetSource entries that point into
 * them. The last three tests read the table generated from the front-end folder. They compare its
 * loading page with the file on disk after the build's live address has been written over the
 * shipped one.
 */
#include "content/asset_source.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asset_test_settings.hpp"

namespace orvik::content {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compresses at default quality and window. `size` goes in as the capacity of the worst-case
// buffer and comes back as the number of bytes written, so the resize trims the unused tail. A
// failed encode is recorded as a test failure rather than thrown.
std::vector<std::uint8_t> brotli(const std::string& content) {
  std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(content.size()));
  std::size_t size = stored.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                    reinterpret_cast<const std::uint8_t*>(content.data()), &size, stored.data()));
  stored.resize(size);
  return stored;
}

// The fixed seed means every call with the same count returns the same bytes, so a failure repeats
// exactly. Only the low 8 bits of each 32-bit draw are kept.
std::string random_bytes(std::size_t count) {
  std::mt19937 generator(7);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Holds the stored bytes of a hand-made table; entries must be added in key order.
struct TableFixture {
  // Holds one compressed buffer per entry, at the same index as its entry in `entries`.
  std::vector<std::vector<std::uint8_t>> stored;
  std::vector<AssetEntry> entries;

  // The key view is kept as given, so the caller's string must outlive the fixture. The tests pass
  // literals, or strings from a list that lives through the whole test.
  void add(std::string_view key, std::vector<std::uint8_t> bytes) {
    stored.push_back(std::move(bytes));
    entries.push_back({key, stored.back()});
  }
  // Call this after the last `add`, since it re-points entry i at stored[i]. The table it builds
  // has no global or page hashes.
  AssetSource source() {
    // `stored` may have moved its elements while growing: refresh the views.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].stored = stored[i];
    return AssetSource(AssetTable{entries, {}, {}});
  }
};

// Both windows are 4,096 bytes: these contents take the decoder through several input windows
// (incompressible bytes), many output windows per input window (long runs), and none at all.
TEST(AssetSource, DecompressesWholeContentThroughTheWindows) {
  // The keys are listed in ascending order, as the fixture requires. The empty content checks that
  // a stream with no output is still found and gives "".
  const std::vector<std::pair<std::string, std::string>> contents = {
      {"/empty", ""},
      {"/incompressible", random_bytes(3 * 4096 + 123)},
      {"/one-byte", "x"},
      {"/zeros", std::string(100'000, '\0')},
  };
  TableFixture fixture;
  for (const auto& [key, content] : contents) fixture.add(key, brotli(content));
  // Index 1 is the incompressible entry (12,411 random bytes). The assert makes sure its
  // compressed form really spans more than two 4,096-byte windows.
  ASSERT_GT(fixture.stored[1].size(), 2u * 4096);  // really several input windows
  const AssetSource source = fixture.source();

  for (const auto& [key, content] : contents) {
    // Comparing whole strings checks the length as well as the bytes, so a window dropped or
    // repeated at a boundary shows up.
    const std::optional<std::string> found = source.get(key);
    ASSERT_TRUE(found.has_value()) << key;
    EXPECT_EQ(*found, content) << key;
  }
}

TEST(AssetSource, MissingKeysFindNothing) {
  TableFixture fixture;
  fixture.add("/a.txt", brotli("a"));
  fixture.add("/dir/b.txt", brotli("b"));
  const AssetSource source = fixture.source();

  EXPECT_EQ(source.get("/dir/b.txt"), "b");
  // Each near-miss differs from a stored key only by case, a missing or extra slash, a trailing
  // space, being a prefix, or being absent. Lookup must therefore be an exact byte match, not a
  // prefix or normalised one.
  for (const std::string_view key : {"", "/", "a.txt", "/A.txt", "/a.txt/", "/dir", "/dir/b.txt ", "/c.txt"}) {
    EXPECT_EQ(source.get(key), std::nullopt) << key;
  }
  // entries() exposes the table in the order it was given.
  EXPECT_EQ(source.entries().size(), 2u);
  EXPECT_EQ(source.entries()[1].key, "/dir/b.txt");
}

// A damaged stored entry gives nothing, exactly like a missing key.
TEST(AssetSource, DamagedStreamsBehaveAsMissing) {
  // 12,288 random bytes compress to a stream long enough that cuts at 4,096 and 4,097 both fall
  // inside it.
  const std::vector<std::uint8_t> whole = brotli(random_bytes(3 * 4096));
  const auto truncated = [&](std::size_t size) { return std::vector<std::uint8_t>(whole.begin(), whole.begin() + size); };
  // The content of this stream decodes fully, yet the entry must still give nothing because an
  // input byte is left over.
  std::vector<std::uint8_t> trailing = brotli("page");
  trailing.push_back(0);

  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged = {
      {"no bytes", {}},
      {"first byte only", truncated(1)},
      {"cut at the first window's end", truncated(4096)},
      {"cut after the first window", truncated(4097)},
      {"last byte missing", truncated(whole.size() - 1)},
      {"reserved window size", {0x11, 0x00, 0x00, 0x00}},
      {"invalid code lengths after a sound header",
       {0x1b, 0x16, 0x00, 0xf8, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"bytes after the end of the stream", trailing},
  };
  // A fresh fixture per case keeps one damaged entry from affecting another.
  for (const auto& [what, bytes] : damaged) {
    TableFixture fixture;
    fixture.add("/page.html", bytes);
    EXPECT_EQ(fixture.source().get("/page.html"), std::nullopt) << what;
  }

  // The intact stream under the same key shows that the failures above come from the bytes and not
  // from the fixture.
  TableFixture sound;
  sound.add("/page.html", whole);
  EXPECT_TRUE(sound.source().get("/page.html").has_value());
}

TEST(AssetSource, HashesAreTheGlobalOnesThenThePagesOwn) {
  // The static arrays outlive the AssetTable, which refers to them rather than holding copies.
  static constexpr PolicyHash global[] = {{PolicyHash::Kind::style, "'sha256-global'"}};
  static constexpr PolicyHash index[] = {{PolicyHash::Kind::script, "'sha256-one'"},
                                         {PolicyHash::Kind::style, "'sha256-two'"}};
  static constexpr PolicyHash other[] = {{PolicyHash::Kind::script, "'sha256-other'"}};
  static constexpr PageHashes pages[] = {{"/index.html", index}, {"/other.html", other}};
  // There are no content entries: hashes are found by key even where no content is stored under
  // that key.
  const AssetSource source(AssetTable{{}, global, pages});

  // Collects the source texts in order, so ElementsAre checks the order as well as the members.
  const auto sources = [&](std::string_view key) {
    std::vector<std::string_view> texts;
    for (const PolicyHash& hash : source.hashes_for(key)) texts.push_back(hash.source);
    return texts;
  };
  EXPECT_THAT(sources("/index.html"), ElementsAre("'sha256-global'", "'sha256-one'", "'sha256-two'"));
  EXPECT_EQ(source.hashes_for("/index.html")[1].kind, PolicyHash::Kind::script);
  EXPECT_EQ(source.hashes_for("/index.html")[2].kind, PolicyHash::Kind::style);
  EXPECT_THAT(sources("/other.html"), ElementsAre("'sha256-global'", "'sha256-other'"));
  // An unknown page still gets the global hashes.
  EXPECT_THAT(sources("/missing.html"), ElementsAre("'sha256-global'"));
  // With no global hashes and an unknown page, the result is empty.
  EXPECT_THAT(AssetSource(AssetTable{{}, {}, pages}).hashes_for("/missing.html"), IsEmpty());
}

// --- the table generated from the front-end folder ---

constexpr std::string_view shipped_live_url = "https://korvantarivo.co.tz/?src=desktop";

// Reading in binary keeps line endings byte for byte. A file that fails to open yields an empty
// string, so the comparison fails instead of crashing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The loading page as this build embeds it: the front-end file with the build's live address
// written over the shipped one.
std::string expected_loading_page() {
  std::string page = read_file(std::string(test_settings::frontend_dir) + "/index.html");
  // The search resumes after the inserted address. An address that contains the shipped one is
  // therefore not replaced again, which would otherwise loop forever.
  for (auto at = page.find(shipped_live_url); at != std::string::npos;
       at = page.find(shipped_live_url, at + test_settings::live_url.size())) {
    page.replace(at, shipped_live_url.size(), test_settings::live_url);
  }
  return page;
}

TEST(EmbeddedAssetTable, HoldsTheLoadingPageUnderItsExactKey) {
  const AssetSource source(embedded_asset_table());
  const std::optional<std::string> page = source.get("/index.html");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(*page, expected_loading_page());
  // The live address must appear inside the redirect call itself, not merely somewhere in the
  // page.
  EXPECT_NE(page->find("window.location.replace('" + std::string(test_settings::live_url) + "');"), std::string::npos);

  // The same page is not found under case changes, a missing leading slash, a shorter extension or
  // the bare root.
  for (const std::string_view key : {"index.html", "/INDEX.HTML", "/Index.html", "/index.htm", "/"}) {
    EXPECT_EQ(source.get(key), std::nullopt) << key;
  }
  const auto entries = source.entries();
  // The generator must emit keys in ascending order, the same order that hand-made tables keep.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; }));
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const AssetEntry& e) { return e.key == "/index.html"; }));
}

TEST(EmbeddedAssetTable, LoadingPageHasOneScriptHash) {
  const AssetSource source(embedded_asset_table());
  const std::vector<PolicyHash> hashes = source.hashes_for("/index.html");
  ASSERT_EQ(hashes.size(), 1u);
  EXPECT_EQ(hashes[0].kind, PolicyHash::Kind::script);
  // 53 = 8 for "'sha256-", plus 44 base64 characters for a 32-byte digest (ending in one '='),
  // plus the closing quote.
  EXPECT_EQ(hashes[0].source.size(), 53u);
  EXPECT_TRUE(hashes[0].source.starts_with("'sha256-") && hashes[0].source.ends_with("='"));
  // Hash lookup uses exact keys too.
  EXPECT_THAT(source.hashes_for("/index.htm"), IsEmpty());
  EXPECT_THAT(source.hashes_for("index.html"), IsEmpty());
}

// The page and hash that ship: only in a build with the product's own folder and address.
TEST(EmbeddedAssetTable, ShippedLoadingPage) {
  // Runs only when both the shipped front-end folder and the shipped live address are built in.
  // Any other combination changes the page's bytes and its digest.
  if (!test_settings::shipped_front_end || test_settings::live_url != shipped_live_url) {
    GTEST_SKIP() << "this build embeds another front end or live address";
  }
  const AssetSource source(embedded_asset_table());
  // value_or("") turns a missing page into failed size checks instead of an exception.
  const std::string page = source.get("/index.html").value_or("");
  EXPECT_EQ(page.size(), 1428u);
  EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 30);
  EXPECT_TRUE(page.ends_with("</script>\n\n\n</body></html>\n"));
  EXPECT_NE(page.find("<p>Inapakia mfumo\u2026 / Loading the platform\u2026</p>"), std::string::npos);
  // The digest of the script block's exact characters, worked out apart from the generator.
  EXPECT_EQ(source.hashes_for("/index.html").at(0).source, "'sha256-hKYB+7Ic/7gObZ43j4smZO4RgLJeBkoqc8nGVZ7RTqk='");
}

}  // namespace
}  // namespace orvik::content
