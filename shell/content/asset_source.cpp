#include "content/asset_source.hpp"

#include <algorithm>
#include <memory>

#include <brotli/decode.h>

namespace orvik::content {

namespace {

// The decoder is fed and drained through fixed windows so that a large asset never needs a
// second copy of its input and the output grows in small steps.
constexpr std::size_t input_window_size = 4096;
constexpr std::size_t output_window_size = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

// One whole Brotli stream, or nothing when the stream is corrupt, ends early or is followed by
// bytes that belong to no stream.
std::optional<std::string> decompress(std::span<const std::uint8_t> stored) {
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::string content;
  content.reserve(stored.size());
  std::uint8_t output_window[output_window_size];

  std::size_t consumed = 0;  // bytes of `stored` handed to the decoder so far
  const std::uint8_t* next_in = stored.data();
  std::size_t available_in = 0;
  for (;;) {
    if (available_in == 0 && consumed < stored.size()) {
      next_in = stored.data() + consumed;
      available_in = std::min(input_window_size, stored.size() - consumed);
      consumed += available_in;
    }
    std::uint8_t* next_out = output_window;
    std::size_t available_out = output_window_size;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    content.append(reinterpret_cast<const char*>(output_window), output_window_size - available_out);

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0 || consumed != stored.size()) return std::nullopt;
        return content;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stored.size()) return std::nullopt;  // the stream ends early
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

template <class Entry>
const Entry* find_by_key(std::span<const Entry> sorted, std::string_view key) {
  const auto found = std::lower_bound(sorted.begin(), sorted.end(), key,
                                      [](const Entry& entry, std::string_view wanted) { return entry.key < wanted; });
  if (found == sorted.end() || found->key != key) return nullptr;
  return &*found;
}

}  // namespace

std::optional<std::string> AssetSource::get(std::string_view key) const {
  const AssetEntry* entry = find_by_key(table_.entries, key);
  if (entry == nullptr) return std::nullopt;
  return decompress(entry->stored);
}

std::vector<PolicyHash> AssetSource::hashes_for(std::string_view key) const {
  std::vector<PolicyHash> hashes(table_.global_hashes.begin(), table_.global_hashes.end());
  if (const PageHashes* page = find_by_key(table_.page_hashes, key)) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace orvik::content
