// Code point sets of the regular expression engine: union, intersection, difference, complement.

#include <algorithm>

#include "url_pattern/url_pattern_regex.hpp"

namespace orvik::url_pattern::detail {

// Keeps ranges_ sorted, disjoint and non-adjacent by absorbing every existing range that overlaps
// or touches [first, last]. For example, {[1,3],[7,9]} plus add(4,6) becomes {[1,9]}. A reversed
// pair adds nothing.
void CodePointSet::add(char32_t first, char32_t last) {
  if (first > last) return;
  std::vector<std::pair<char32_t, char32_t>> merged;
  merged.reserve(ranges_.size() + 1);
  for (const auto& range : ranges_) {
    if (range.second + 1 < first || last + 1 < range.first) {
      merged.push_back(range);
    } else {
      first = std::min(first, range.first);
      last = std::max(last, range.second);
    }
  }
  merged.emplace_back(first, last);
  std::sort(merged.begin(), merged.end());
  ranges_ = std::move(merged);
}

void CodePointSet::add(const CodePointSet& other) {
  for (const auto& range : other.ranges_) add(range.first, range.second);
}

// upper_bound finds the first range starting after c, so the range before it is the only one that
// can hold c.
bool CodePointSet::contains(char32_t c) const {
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), c,
                             [](char32_t value, const auto& range) { return value < range.first; });
  if (it == ranges_.begin()) return false;
  --it;
  return c <= it->second;
}

// Fills the gaps over 0 to 0x10FFFF: {[0x61,0x7A]} becomes {[0,0x60],[0x7B,0x10FFFF]}. An empty
// set becomes the full range.
CodePointSet CodePointSet::complemented() const {
  CodePointSet out;
  char32_t next = 0;
  for (const auto& range : ranges_) {
    if (range.first > next) out.ranges_.emplace_back(next, range.first - 1);
    next = range.second + 1;
  }
  if (next <= 0x10FFFF) out.ranges_.emplace_back(next, 0x10FFFF);
  return out;
}

// Walks both sorted lists together, advancing whichever current range ends first, so each overlap
// is emitted once and in order.
CodePointSet CodePointSet::intersected(const CodePointSet& other) const {
  CodePointSet out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ranges_.size() && j < other.ranges_.size()) {
    const char32_t first = std::max(ranges_[i].first, other.ranges_[j].first);
    const char32_t last = std::min(ranges_[i].second, other.ranges_[j].second);
    if (first <= last) out.ranges_.emplace_back(first, last);
    if (ranges_[i].second < other.ranges_[j].second) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

CodePointSet CodePointSet::without(const CodePointSet& other) const {
  return intersected(other.complemented());
}

}  // namespace orvik::url_pattern::detail
