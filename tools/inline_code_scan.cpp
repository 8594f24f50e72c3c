/*
 * Finds the script and style elements of an HTML page whose content needs a policy hash.
 * blocks_needing_hash lowers ASCII letters in a copy of the page of the same length. Positions
 * found in the lowered copy therefore index the original, and block text is taken from the
 * original. For each element it matches the tag name with tag_name_at, walks the attributes with
 * read_start_tag, locates the content's end with find_end_tag, and normalises line breaks before
 * keeping the block.
 */
#include "inline_code_scan.hpp"

#include <algorithm>

namespace orvik::tools {

namespace {

constexpr std::string_view html_whitespace = " \t\n\f\r";
constexpr std::string_view script_placeholder = "__ORVIK_SCRIPT_NONCE__";
constexpr std::string_view style_placeholder = "__ORVIK_STYLE_NONCE__";

bool is_whitespace(char c) { return html_whitespace.find(c) != std::string_view::npos; }

// True when `text` at `at` holds `name` (lower case) followed by a character that ends a tag name.
bool tag_name_at(std::string_view lowered, std::size_t at, std::string_view name) {
  // substr stops at the page end, so a name cut short, such as "<scr" as the last characters,
  // compares unequal.
  if (lowered.substr(at, name.size()) != name) return false;
  const std::size_t after = at + name.size();
  return after == lowered.size() || is_whitespace(lowered[after]) || lowered[after] == '/' || lowered[after] == '>';
}

struct StartTag {
  std::size_t end = std::string_view::npos;  // one past the closing ">"
  bool has_src = false;
};

// Reads the attributes after the tag name up to the closing ">", honouring quoted values.
StartTag read_start_tag(std::string_view lowered, std::size_t at) {
  StartTag tag;
  std::size_t i = at;
  for (;;) {
    while (i < lowered.size() && (is_whitespace(lowered[i]) || lowered[i] == '/')) ++i;
    if (i >= lowered.size()) return tag;
    if (lowered[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    const std::size_t name_start = i;
    ++i;  // the first character belongs to the name even when it is "="
    while (i < lowered.size() && !is_whitespace(lowered[i]) && lowered[i] != '/' && lowered[i] != '>' &&
           lowered[i] != '=')
      ++i;
    if (lowered.substr(name_start, i - name_start) == "src") tag.has_src = true;
    while (i < lowered.size() && is_whitespace(lowered[i])) ++i;
    // An attribute with no "=" has no value; the loop goes on to the next attribute.
    if (i >= lowered.size() || lowered[i] != '=') continue;
    ++i;
    while (i < lowered.size() && is_whitespace(lowered[i])) ++i;
    if (i < lowered.size() && (lowered[i] == '"' || lowered[i] == '\'')) {
      const std::size_t close = lowered.find(lowered[i], i + 1);
      // With an unclosed quote, `end` stays npos and the caller stops scanning.
      if (close == std::string_view::npos) return tag;
      i = close + 1;
    } else {
      while (i < lowered.size() && !is_whitespace(lowered[i]) && lowered[i] != '>') ++i;
    }
  }
}

// The first end tag "</name" at or after `from`, or the end of the page.
std::size_t find_end_tag(std::string_view lowered, std::size_t from, std::string_view name) {
  // "</scripts" is not an end tag, because tag_name_at requires a character that ends the name.
  for (std::size_t at = lowered.find("</", from); at != std::string_view::npos; at = lowered.find("</", at + 2)) {
    if (tag_name_at(lowered, at + 2, name)) return at;
  }
  return lowered.size();
}

std::string normalise_line_breaks(std::string_view text) {
  std::string normalised;
  normalised.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      normalised += text[i];
      continue;
    }
    // Both CR LF and a lone CR become one LF: "a\r\nb\rc" gives "a\nb\nc".
    normalised += '\n';
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return normalised;
}

}  // namespace

std::vector<InlineBlock> blocks_needing_hash(std::string_view html) {
  std::string lowered(html);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });

  std::vector<InlineBlock> blocks;
  std::size_t i = 0;
  while ((i = lowered.find('<', i)) != std::string::npos) {
    if (lowered.compare(i, 4, "<!--") == 0) {
      const std::size_t close = lowered.find("-->", i + 2);
      // Everything after an unclosed comment is treated as comment, so the scan ends.
      if (close == std::string::npos) break;
      i = close + 3;
      continue;
    }
    std::string_view name;
    InlineBlock::Kind kind{};
    std::string_view placeholder;
    if (tag_name_at(lowered, i + 1, "script")) {
      name = "script";
      kind = InlineBlock::Kind::script;
      placeholder = script_placeholder;
    } else if (tag_name_at(lowered, i + 1, "style")) {
      name = "style";
      kind = InlineBlock::Kind::style;
      placeholder = style_placeholder;
    } else {
      ++i;
      continue;
    }

    const StartTag tag = read_start_tag(lowered, i + 1 + name.size());
    if (tag.end == std::string::npos) break;  // the page ends inside the start tag
    const std::size_t content_end = find_end_tag(lowered, tag.end, name);
    const std::string_view start_tag = html.substr(i, tag.end - i);
    // The placeholder is searched in the original start tag, not the lowered copy, so it must
    // appear in exactly its upper case.
    const bool admitted_by_nonce = start_tag.find(placeholder) != std::string_view::npos;
    // A style element is always inline code; a script counts only when it has no src.
    const bool inline_code = kind == InlineBlock::Kind::style || !tag.has_src;
    if (inline_code && !admitted_by_nonce) {
      blocks.push_back({kind, normalise_line_breaks(html.substr(tag.end, content_end - tag.end))});
    }
    // The scan resumes at the end tag, so a "<" inside script or style content is never read as a
    // tag.
    i = content_end;
  }
  return blocks;
}

}  // namespace orvik::tools
