#pragma once
// Finds the inline script and style blocks of an HTML page that need a policy hash: those whose
// start tag carries no nonce placeholder of their own kind (such a block is admitted by the
// nonce written in its place per response instead).

#include <string>
#include <string_view>
#include <vector>

namespace orvik::tools {

struct InlineBlock {
  enum class Kind { script, style };
  Kind kind;
  // The characters between the start tag and the end tag, with line breaks normalised to LF as
  // the HTML parser sees them before the engine hashes the block.
  std::string text;
};

// Blocks in document order. Comments are skipped; scripts with a `src` attribute are not inline
// code; a block without an end tag runs to the end of the page, as the parser treats it.
std::vector<InlineBlock> blocks_needing_hash(std::string_view html);

}  // namespace orvik::tools
