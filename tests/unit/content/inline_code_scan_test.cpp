/*
 * Table-driven check of blocks_needing_hash, which scans HTML text for the contents of inline
 * script and style elements and returns those that need a hash, in document order. Each case pairs
 * a page with the blocks expected, compared by kind and exact text. The cases pin the scanner's
 * parsing rules: tag names in any case, quoted attribute values, comments, src attributes, nonce
 * placeholders matched per kind, unclosed blocks, line-break normalisation and a page cut off
 * inside a start tag.
 */
#include "inline_code_scan.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvik::tools {
namespace {

using Kind = InlineBlock::Kind;

struct Expected {
  Kind kind;
  std::string text;
  // Only kind and text are compared, so any other data a found block carries does not affect the
  // test.
  friend bool operator==(const InlineBlock& block, const Expected& expected) {
    return block.kind == expected.kind && block.text == expected.text;
  }
};

TEST(InlineCodeScan, FindsTheBlocksThatNeedAHash) {
  struct Case {
    std::string_view what;
    std::string_view html;
    std::vector<Expected> blocks;
  };
  // Two notable rules: "<!-->" closes a comment at once, so the script after it counts, and CR LF
  // or a lone CR inside a block is reported as a single LF.
  const std::vector<Case> cases = {
      {"exact characters between the tags",
       "<script>\n  go('x');\n</script>", {{Kind::script, "\n  go('x');\n"}}},
      {"both kinds in document order", "<style>a{}</style><p>t</p><script>b()</script>",
       {{Kind::style, "a{}"}, {Kind::script, "b()"}}},
      {"tag names in any case, end tag with space", "<SCRIPT type=module>m()</Script >", {{Kind::script, "m()"}}},
      {"own placeholder admits by nonce",
       R"(<script nonce="__ORVIK_SCRIPT_NONCE__">a()</script><style nonce="__ORVIK_STYLE_NONCE__">b{}</style>)", {}},
      {"the other kind's placeholder does not",
       R"(<script nonce="__ORVIK_STYLE_NONCE__">a()</script><style nonce="__ORVIK_SCRIPT_NONCE__">b{}</style>)",
       {{Kind::script, "a()"}, {Kind::style, "b{}"}}},
      {"a script with src is not inline code", R"(<script src="x.js"></script><script data-src="y">c()</script>)",
       {{Kind::script, "c()"}}},
      {"commented-out blocks", "<!-- <script>a()</script> --><!--><script>b()</script>", {{Kind::script, "b()"}}},
      {"a quoted '>' does not end the start tag", R"(<script data-x="a>b" data-y='>'>c()</script>)",
       {{Kind::script, "c()"}}},
      {"similar names are other elements", "<scripts>x</scripts><stylesheet>y</stylesheet>", {}},
      {"only the matching end tag closes", "<script>'</scripty>'; '</style>'</script>",
       {{Kind::script, "'</scripty>'; '</style>'"}}},
      {"an unclosed block runs to the end", "<style>a{}", {{Kind::style, "a{}"}}},
      {"line breaks as the parser sees them", "<script>\r\na()\rb()\r\n</script>", {{Kind::script, "\na()\nb()\n"}}},
      {"a page ending inside a start tag", "<script type=\"", {}},
  };
  for (const Case& c : cases) {
    const std::vector<InlineBlock> found = blocks_needing_hash(c.html);
    // The count is asserted first so the loop below never indexes past c.blocks, and every message
    // names the case that failed.
    ASSERT_EQ(found.size(), c.blocks.size()) << c.what;
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_TRUE(found[i] == c.blocks[i]) << c.what << " #" << i;
  }
}

}  // namespace
}  // namespace orvik::tools
