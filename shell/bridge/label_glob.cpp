#include "bridge/label_glob.hpp"

#include "url_pattern/url_pattern_unicode.hpp"

namespace orvik::bridge {
namespace {

using url_pattern::detail::to_code_points;

// "/" and "\" are one character.
char32_t normalized(char32_t c) { return c == U'\\' ? U'/' : c; }

bool in_set(const LabelGlob::Element& set, char32_t c) {
  const char32_t other = c == U'/' ? U'\\' : (c == U'\\' ? U'/' : c);
  bool found = false;
  for (const auto& [first, last] : set.ranges) {
    if ((c >= first && c <= last) || (other >= first && other <= last)) {
      found = true;
      break;
    }
  }
  return found != set.negated;
}

bool matches_one(const LabelGlob::Element& element, char32_t c) {
  switch (element.kind) {
    case LabelGlob::Element::Kind::Literal:
      return normalized(element.literal) == normalized(c);
    case LabelGlob::Element::Kind::AnyOne:
      return true;
    case LabelGlob::Element::Kind::Set:
      return in_set(element, c);
    case LabelGlob::Element::Kind::AnyRun:
      break;
  }
  return false;
}

// Reads a bracket expression starting at pattern[start] == '['. Returns the index after its
// closing "]", or start when there is none (the "[" is then literal).
std::size_t read_set(const std::u32string& pattern, std::size_t start, LabelGlob::Element& set) {
  std::size_t i = start + 1;
  set.kind = LabelGlob::Element::Kind::Set;
  if (i < pattern.size() && pattern[i] == U'!') {
    set.negated = true;
    ++i;
  }
  bool first = true;
  while (i < pattern.size()) {
    const char32_t c = pattern[i];
    if (c == U']' && !first) return i + 1;
    first = false;
    if (i + 2 < pattern.size() && pattern[i + 1] == U'-' && pattern[i + 2] != U']') {
      set.ranges.emplace_back(c, pattern[i + 2]);  // a reversed range holds nothing
      i += 3;
    } else {
      set.ranges.emplace_back(c, c);
      ++i;
    }
  }
  return start;
}

}  // namespace

LabelGlob::LabelGlob(std::string_view pattern) : text_(pattern) {
  const std::u32string points = to_code_points(pattern);
  for (std::size_t i = 0; i < points.size();) {
    Element element;
    const char32_t c = points[i];
    if (c == U'*') {
      element.kind = Element::Kind::AnyRun;
      ++i;
      if (!elements_.empty() && elements_.back().kind == Element::Kind::AnyRun) continue;
    } else if (c == U'?') {
      element.kind = Element::Kind::AnyOne;
      ++i;
    } else if (c == U'[') {
      const std::size_t next = read_set(points, i, element);
      if (next == i) {
        element = Element{};
        element.literal = c;
        ++i;
      } else {
        i = next;
      }
    } else {
      element.literal = c;
      ++i;
    }
    elements_.push_back(std::move(element));
  }
}

// Greedy matching that returns to the last "*" on a mismatch: every element other than "*"
// takes exactly one character, so this finds a match whenever one exists, in at most
// pattern length times label length steps.
bool LabelGlob::matches(std::string_view label_text) const {
  const std::u32string label = to_code_points(label_text);
  std::size_t p = 0;
  std::size_t l = 0;
  std::size_t star = elements_.size();
  std::size_t star_label = 0;
  while (l < label.size()) {
    if (p < elements_.size() && elements_[p].kind == Element::Kind::AnyRun) {
      star = p++;
      star_label = l;
    } else if (p < elements_.size() && matches_one(elements_[p], label[l])) {
      ++p;
      ++l;
    } else if (star != elements_.size()) {
      p = star + 1;
      l = ++star_label;
    } else {
      return false;
    }
  }
  while (p < elements_.size() && elements_[p].kind == Element::Kind::AnyRun) ++p;
  return p == elements_.size();
}

bool label_glob_matches(std::string_view pattern, std::string_view label) {
  return LabelGlob(pattern).matches(label);
}

}  // namespace orvik::bridge
