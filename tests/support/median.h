// The middle of a benchmark's timings (0 for none).
#pragma once

#include <algorithm>
#include <vector>

namespace testenv {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace testenv
