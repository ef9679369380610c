// A look-ahead peak limiter for the spoken lines: a few short peaks (a "p",
// an "oops") would otherwise hold a whole line below the pack's loudness.
#pragma once

#include <vector>

namespace tools {

// Scales `mono` so that no sample passes `ceiling` (linear). The gain falls
// over `attackSeconds` before a peak and comes back over `releaseSeconds`
// after it, so a peak is lowered with its surroundings instead of being cut.
void limitPeaks(std::vector<double>& mono, int rate, double ceiling, double attackSeconds = 0.003,
                double releaseSeconds = 0.06);

}  // namespace tools
