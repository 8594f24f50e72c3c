#pragma once
// Reading the figures a benchmark page prints on its console line ("TAG name ms ms …") and
// taking their median.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace orvik::bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The milliseconds on the line that starts with `tag` and `name`; none when no such line was printed.
inline std::vector<double> page_times(const std::string& output, const std::string& tag, const std::string& name) {
  std::vector<double> times;
  const std::string prefix = tag + " " + name + " ";
  const auto at = output.find(prefix);
  if (at == std::string::npos) return times;
  std::istringstream line(output.substr(at + prefix.size(), output.find('\n', at) - at - prefix.size()));
  for (double ms = 0; line >> ms;) times.push_back(ms);
  return times;
}

}  // namespace orvik::bench
