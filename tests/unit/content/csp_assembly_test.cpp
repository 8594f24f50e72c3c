/*
 * Checks assemble_csp, which replaces the nonce placeholders in a page, adds each nonce and each
 * policy hash to its directive, and rebuilds the policy header. Random bytes come through a
 * RandomFill callback. CountingRandom makes each nonce predictable, and no_random_expected fails
 * the test if any nonce is drawn. The policy is given either as text or as a configured directive
 * map. An exemption can keep named directives, or all of them, together with their placeholders,
 * exactly as they are.
 */
#include "content/csp_assembly.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvik::content {
namespace {

// Hands out the bytes 1, 2, 3, … in order, so the n-th nonce is known: bytes 1..8 read
// little-endian, then 9..16, then 17..24.
struct CountingRandom {
  // A uint8_t, so it wraps after 255. The tests draw at most 24 bytes.
  std::uint8_t next = 1;
  // The returned callback captures `this`, so the CountingRandom must outlive every call to it.
  RandomFill fill() {
    return [this](std::span<std::uint8_t> bytes) {
      for (std::uint8_t& byte : bytes) byte = next++;
    };
  }
};
// Bytes 1..8 read little-endian form 0x0807060504030201, written in decimal. The next two nonces
// are bytes 9..16 (0x100F0E0D0C0B0A09) and bytes 17..24.
constexpr std::string_view first_nonce = "578437695752307201";
constexpr std::string_view second_nonce = "1157159078456920585";
constexpr std::string_view third_nonce = "1735880461161533969";

const RandomFill no_random_expected = [](std::span<std::uint8_t>) { ADD_FAILURE() << "a nonce was drawn"; };

// The default exemption, used where every directive may be changed.
const config::CspModificationExemption nothing_exempt{};

std::string nonce_source(std::string_view nonce) { return "'nonce-" + std::string(nonce) + "'"; }

TEST(CspAssembly, EachStylePlaceholderGetsItsOwnNonceInOrder) {
  CountingRandom random;
  const auto page = assemble_csp(
      R"(<style nonce="__ORVIK_STYLE_NONCE__">a{}</style><p>__ORVIK_STYLE_NONCE__</p>)", {},
      std::string("default-src 'self'; style-src 'self' 'unsafe-inline'"), nothing_exempt, random.fill());

  // Each occurrence of the style placeholder gets its own nonce, in page order, and each is
  // written as a bare decimal number.
  EXPECT_EQ(page.html, "<style nonce=\"" + std::string(first_nonce) + "\">a{}</style><p>" +
                           std::string(second_nonce) + "</p>");
  // Nonces are added after the existing sources, in drawing order, each wrapped as a nonce source.
  // 'unsafe-inline' is kept.
  EXPECT_EQ(page.policy, "default-src 'self'; style-src 'self' 'unsafe-inline' " + nonce_source(first_nonce) + " " +
                             nonce_source(second_nonce));
}

TEST(CspAssembly, NoncesAreUnsignedDecimalWithoutLeadingZeros) {
  for (const auto& [byte, expected] : std::vector<std::pair<std::uint8_t, std::string>>{
           {0x00, "0"}, {0xFF, "18446744073709551615"}}) {
    // Eight bytes of 0x00 give "0", and eight of 0xFF give 2^64 − 1. The nonce is therefore the
    // unsigned 64-bit value of its bytes.
    const RandomFill fill = [byte = byte](std::span<std::uint8_t> bytes) {
      for (std::uint8_t& b : bytes) b = byte;
    };
    const auto page = assemble_csp("__ORVIK_SCRIPT_NONCE__", {}, std::string("script-src 'self'"), nothing_exempt, fill);
    EXPECT_EQ(page.html, expected);
    EXPECT_EQ(page.policy, "script-src 'self' " + nonce_source(expected));
  }
}

// Script nonces are drawn first, wherever the placeholders stand in the page.
TEST(CspAssembly, ScriptNoncesAreDrawnBeforeStyleNonces) {
  CountingRandom random;
  const auto page = assemble_csp("__ORVIK_STYLE_NONCE__ __ORVIK_SCRIPT_NONCE__ __ORVIK_SCRIPT_NONCE__", {},
                                 std::string("style-src 'self'; script-src 'self'"), nothing_exempt, random.fill());
  // The style placeholder comes first in the page, yet it gets the third nonce because both script
  // placeholders are filled first.
  EXPECT_EQ(page.html, std::string(third_nonce) + " " + std::string(first_nonce) + " " + std::string(second_nonce));
  EXPECT_EQ(page.policy, "style-src 'self' " + nonce_source(third_nonce) + "; script-src 'self' " +
                             nonce_source(first_nonce) + " " + nonce_source(second_nonce));
}

// The loading page under this program's policy: the style placeholder's nonce goes to
// "style-src", the script hash to "script-src", everything else is written back as configured.
TEST(CspAssembly, LoadingPageUnderTheProgramsPolicy) {
  // Only style-src and script-src change. Every other directive, and each directive's own sources,
  // is written back as configured.
  const std::string policy =
      "default-src 'self' https://korvantarivo.co.tz https://*.korvantarivo.co.tz; base-uri 'self'; "
      "object-src 'none'; img-src 'self' data: blob: https:; media-src 'self' blob: data:; "
      "font-src 'self' data: https://fonts.gstatic.com https://cdnjs.cloudflare.com; "
      "style-src 'self' 'unsafe-inline' https://cdn.tailwindcss.com https://fonts.googleapis.com "
      "https://cdnjs.cloudflare.com; "
      "script-src 'self' 'unsafe-inline' https://cdn.tailwindcss.com https://cdn.jsdelivr.net "
      "https://cdnjs.cloudflare.com; connect-src 'self' ws: wss: https:; worker-src 'self' blob:";
  const PolicyHash hashes[] = {{PolicyHash::Kind::script, "'sha256-hKYB+7Ic/7gObZ43j4smZO4RgLJeBkoqc8nGVZ7RTqk='"}};
  CountingRandom random;
  const auto page = assemble_csp("<style nonce=\"__ORVIK_STYLE_NONCE__\">", hashes, policy, nothing_exempt,
                                 random.fill());

  EXPECT_EQ(page.html, "<style nonce=\"" + std::string(first_nonce) + "\">");
  EXPECT_EQ(page.policy,
            "default-src 'self' https://korvantarivo.co.tz https://*.korvantarivo.co.tz; base-uri 'self'; "
            "object-src 'none'; img-src 'self' data: blob: https:; media-src 'self' blob: data:; "
            "font-src 'self' data: https://fonts.gstatic.com https://cdnjs.cloudflare.com; "
            "style-src 'self' 'unsafe-inline' https://cdn.tailwindcss.com https://fonts.googleapis.com "
            "https://cdnjs.cloudflare.com " +
                nonce_source(first_nonce) +
                "; script-src 'self' 'unsafe-inline' https://cdn.tailwindcss.com https://cdn.jsdelivr.net "
                "https://cdnjs.cloudflare.com 'sha256-hKYB+7Ic/7gObZ43j4smZO4RgLJeBkoqc8nGVZ7RTqk='; "
                "connect-src 'self' ws: wss: https:; worker-src 'self' blob:");
}

// Without placeholders and hashes nothing is added: the policy text comes back re-assembled
// from its directives.
TEST(CspAssembly, PolicyTextIsReassembledFromItsDirectives) {
  struct Case {
    std::string_view what, policy, header;
  };
  // Directives are joined with "; ". A repeated directive keeps the first one's position but takes
  // the later sources.
  const Case cases[] = {
      {"unchanged, no 'self' added", "default-src 'none'; img-src https:", "default-src 'none'; img-src https:"},
      {"the later occurrence wins, in the first one's place", "script-src a; img-src b; script-src c",
       "script-src c; img-src b"},
      {"a directive without sources keeps one space", "upgrade-insecure-requests; default-src 'self'",
       "upgrade-insecure-requests ; default-src 'self'"},
      {"consecutive spaces are empty sources, written back", "default-src  'self'   https:",
       "default-src  'self'   https:"},
      {"pieces are trimmed", " \tdefault-src 'self' ;img-src x\n", "default-src 'self'; img-src x"},
      {"empty pieces name no directive", "default-src 'self';; ;img-src x;", "default-src 'self'; img-src x"},
      {"an empty policy", "", ""},
  };
  for (const Case& c : cases) {
    // no_random_expected proves that a page without placeholders draws no nonce.
    const auto page = assemble_csp("<p>no placeholders</p>", {}, std::string(c.policy), nothing_exempt,
                                   no_random_expected);
    EXPECT_EQ(page.policy, c.header) << c.what;
    EXPECT_EQ(page.html, "<p>no placeholders</p>") << c.what;
  }
}

TEST(CspAssembly, MissingDirectiveIsCreatedWithSelfFirst) {
  CountingRandom random;
  const auto with_nonce =
      assemble_csp("__ORVIK_SCRIPT_NONCE__", {}, std::string("default-src 'none'"), nothing_exempt, random.fill());
  // A missing directive is added at the end, with 'self' before the nonce, even though default-src
  // is 'none'.
  EXPECT_EQ(with_nonce.policy, "default-src 'none'; script-src 'self' " + nonce_source(first_nonce));

  const PolicyHash style_hash[] = {{PolicyHash::Kind::style, "'sha256-style'"}};
  const auto with_hash =
      assemble_csp("<p></p>", style_hash, std::string("default-src 'none'"), nothing_exempt, no_random_expected);
  // Hashes alone also create a missing directive, and no nonce is drawn.
  EXPECT_EQ(with_hash.policy, "default-src 'none'; style-src 'self' 'sha256-style'");
}

TEST(CspAssembly, NoncesThenHashesEachInTheirDirective) {
  const PolicyHash hashes[] = {{PolicyHash::Kind::style, "'sha256-s1'"},
                               {PolicyHash::Kind::script, "'sha256-j1'"},
                               {PolicyHash::Kind::style, "'sha256-s2'"}};
  CountingRandom random;
  const auto page = assemble_csp("__ORVIK_SCRIPT_NONCE__", hashes,
                                 std::string("script-src https://a 'self'; style-src 'self'"), nothing_exempt,
                                 random.fill());
  // The nonce comes before the hashes, and each hash goes to its own directive by kind. The two
  // style hashes keep their relative order.
  EXPECT_EQ(page.policy, "script-src https://a 'self' " + nonce_source(first_nonce) +
                             " 'sha256-j1'; style-src 'self' 'sha256-s1' 'sha256-s2'");
}

TEST(CspAssembly, ConfiguredMapKeepsItsOrderAndSourceForms) {
  config::CspDirectiveMap map;
  map["default-src"] = std::string("'self' https://a");
  // An empty source list is written with one space after the name, as for a directive without
  // sources in text form.
  map["frame-ancestors"] = std::vector<std::string>{};
  map["script-src"] = std::string("'self'");         // 'self' is the whole text
  map["style-src"] = std::string("https://b 'self'");  // 'self' at the end
  map["worker-src"] = std::vector<std::string>{"blob:", "'self'"};

  CountingRandom random;
  const auto page = assemble_csp("__ORVIK_SCRIPT_NONCE__ __ORVIK_STYLE_NONCE__", {}, map, nothing_exempt,
                                 random.fill());
  // 'self' already present, as the whole text or as its last source, is not added again. The nonce
  // is added after the existing sources.
  EXPECT_EQ(page.policy, "default-src 'self' https://a; frame-ancestors ; script-src 'self' " +
                             nonce_source(first_nonce) + "; style-src https://b 'self' " +
                             nonce_source(second_nonce) + "; worker-src blob: 'self'");

  config::CspDirectiveMap without_self;
  without_self["script-src"] = std::string("https://a");
  without_self["style-src"] = std::vector<std::string>{"https://b"};
  CountingRandom second;
  const auto added = assemble_csp("__ORVIK_SCRIPT_NONCE__ __ORVIK_STYLE_NONCE__", {}, without_self, nothing_exempt,
                                  second.fill());
  // Directives without 'self' get it added after their configured sources and before the nonce.
  EXPECT_EQ(added.policy, "script-src https://a 'self' " + nonce_source(first_nonce) + "; style-src https://b 'self' " +
                              nonce_source(second_nonce));
}

TEST(CspAssembly, ExemptDirectivesAndTheirPlaceholdersStayAsTheyAre) {
  const std::string html = "__ORVIK_SCRIPT_NONCE__|__ORVIK_STYLE_NONCE__";
  const std::string policy = "script-src https://a; style-src https://b";
  const PolicyHash hashes[] = {{PolicyHash::Kind::script, "'sha256-j'"}, {PolicyHash::Kind::style, "'sha256-s'"}};

  CountingRandom random;
  const auto style_exempt = assemble_csp(html, hashes, policy, std::vector<std::string>{"style-src"}, random.fill());
  // Under the style exemption no style nonce is drawn, so the script placeholder takes the first
  // one and the style placeholder stays as text.
  EXPECT_EQ(style_exempt.html, std::string(first_nonce) + "|__ORVIK_STYLE_NONCE__");
  EXPECT_EQ(style_exempt.policy,
            "script-src https://a 'self' " + nonce_source(first_nonce) + " 'sha256-j'; style-src https://b");

  CountingRandom second;
  const auto script_exempt = assemble_csp(html, hashes, policy, std::vector<std::string>{"script-src"}, second.fill());
  // With script-src exempt, the style placeholder now takes the first nonce.
  EXPECT_EQ(script_exempt.html, "__ORVIK_SCRIPT_NONCE__|" + std::string(first_nonce));
  EXPECT_EQ(script_exempt.policy,
            "script-src https://a; style-src https://b 'self' " + nonce_source(first_nonce) + " 'sha256-s'");

  // With everything exempt, no nonce is drawn and both the page and the policy come back
  // unchanged.
  const auto all_exempt = assemble_csp(html, hashes, policy, config::CspExemptAll{}, no_random_expected);
  EXPECT_EQ(all_exempt.html, html);
  EXPECT_EQ(all_exempt.policy, policy);
}

}  // namespace
}  // namespace orvik::content
