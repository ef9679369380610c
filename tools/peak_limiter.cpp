#include "peak_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace tools {

namespace {

// The minimum over [i - radius, i + radius] for every i (a monotonic queue).
std::vector<double> movingMin(const std::vector<double>& v, size_t radius) {
    std::vector<double> out(v.size());
    std::deque<size_t> q;
    size_t next = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        for (; next < v.size() && next <= i + radius; ++next) {
            while (!q.empty() && v[q.back()] >= v[next]) q.pop_back();
            q.push_back(next);
        }
        while (q.front() + radius < i) q.pop_front();
        out[i] = v[q.front()];
    }
    return out;
}

}  // namespace

void limitPeaks(std::vector<double>& mono, int rate, double ceiling, double attackSeconds,
                double releaseSeconds) {
    if (mono.empty()) return;
    const auto attack = static_cast<size_t>(std::max(1.0, attackSeconds * rate));
    std::vector<double> needed(mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
        needed[i] = std::abs(mono[i]) > ceiling ? ceiling / std::abs(mono[i]) : 1.0;

    // Every gain below stays at or under what each sample within `attack` of
    // it needs, so the average over a window of half that width (the smooth
    // ramp) still keeps every sample under the ceiling.
    std::vector<double> gain = movingMin(needed, attack);
    const double recover = 1.0 - std::exp(-1.0 / (releaseSeconds * rate));
    for (size_t i = 1; i < gain.size(); ++i)
        gain[i] = std::min(gain[i], gain[i - 1] + (1.0 - gain[i - 1]) * recover);

    const size_t half = attack / 2;
    double sum = 0;
    size_t count = 0;
    std::vector<double> smooth(gain.size());
    // A running box average over [i - half, i + half], clipped at the ends.
    for (size_t i = 0; i < std::min(half, gain.size()); ++i) sum += gain[i], ++count;
    for (size_t i = 0; i < gain.size(); ++i) {
        if (i + half < gain.size()) sum += gain[i + half], ++count;
        if (i > half) sum -= gain[i - half - 1], --count;
        smooth[i] = sum / static_cast<double>(count);
    }
    for (size_t i = 0; i < mono.size(); ++i) mono[i] *= smooth[i];
}

}  // namespace tools
