/*
 * Checks z85_encode against the shared conformance vectors and checks that lengths not a multiple
 * of four give no value. It also encodes a generated 16-byte key. from_hex turns the vectors' hex
 * text into bytes. A small decoder here turns text back into bytes, so values given from one side
 * only can still be checked by encoding again.
 */
#include "support/z85.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "conformance_data.hpp"

namespace orvik {
namespace {

// The 85 digits in value order. A character's index is its digit value, which z85_decode relies
// on.
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // Reads two hex digits per byte. A final odd digit is dropped, and a pair that is not hex makes
  // std::stoul throw.
  for (std::size_t index = 0; index + 1 < hex.size(); index += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(index, 2)), nullptr, 16)));
  }
  return bytes;
}

// An independent decoder, only to check round trips of the vectors that give one side alone.
std::vector<std::uint8_t> z85_decode(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  // Each group of five characters is a base-85 number with the high digit first. A trailing
  // partial group is ignored. For example, five '0' characters give the value 0 and then four zero
  // bytes.
  for (std::size_t group = 0; group + 5 <= text.size(); group += 5) {
    std::uint64_t value = 0;
    for (std::size_t digit = 0; digit < 5; ++digit) value = value * 85 + kAlphabet.find(text[group + digit]);
    // Shifts of 24, 16, 8 and 0 emit the four bytes most significant first.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return bytes;
}

TEST(Z85, EncodesEveryCompleteVectorOfTheConformanceData) {
  const auto data = test::load_conformance_json("z85/z85-vectors.json");
  int checked = 0;
  for (const auto& entry : data.at("valid").as_array()) {
    const auto& vector = entry.as_object();
    // Vectors missing either side are left to RoundTripsTheOneSidedVectors.
    if (vector.at("decoded_hex").is_null() || vector.at("encoded").is_null()) continue;
    const auto bytes = from_hex(vector.at("decoded_hex").as_string());
    EXPECT_EQ(z85_encode(bytes), std::optional<std::string>(std::string(vector.at("encoded").as_string())))
        << vector.at("id").as_string();
    ++checked;
  }
  EXPECT_EQ(checked, 8);  // the other two vectors give only one side: see the round-trip test
}

TEST(Z85, RoundTripsTheOneSidedVectors) {
  const std::array<std::uint8_t, 4> zeros{};
  // Four zero bytes give the value 0, and every digit of 0 is index 0 of the alphabet.
  EXPECT_EQ(z85_encode(zeros), std::optional<std::string>("00000"));

  const std::string encoded = "r^/rM9M=rMToK)63O8dCvd9D<PY<7iGlC+{BiSnG";
  // Decoding and then encoding must give back the same 40 characters.
  EXPECT_EQ(z85_encode(z85_decode(encoded)), std::optional<std::string>(encoded));
}

TEST(Z85, RefusesLengthsThatAreNotAMultipleOfFour) {
  const auto data = test::load_conformance_json("z85/z85-vectors.json");
  int checked = 0;
  for (const auto& entry : data.at("invalid_encode").as_array()) {
    // Only the length matters here; the byte 0x5A just fills the buffer.
    const auto length = entry.at("input_length").to_number<std::size_t>();
    EXPECT_EQ(z85_encode(std::vector<std::uint8_t>(length, 0x5A)), std::nullopt) << length;
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

TEST(Z85, SixteenBytesBecomeTwentyAlphabetCharacters) {
  std::vector<std::uint8_t> bytes(16);
  // The bytes 0, 17, 34 up to 255 span the byte range. Sixteen bytes are four groups, so the key
  // must be 20 characters long.
  for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = static_cast<std::uint8_t>(index * 17);
  const auto key = z85_encode(bytes);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->size(), 20u);
  EXPECT_EQ(key->find_first_not_of(kAlphabet), std::string::npos);
  EXPECT_EQ(z85_decode(*key), bytes);
}

}  // namespace
}  // namespace orvik
