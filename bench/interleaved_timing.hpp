#pragma once
// Times a subject against its baseline in the same process, interleaved: each
// benchmark iteration runs both, in alternating order (subject first on even
// iterations, baseline first on odd ones), so a machine that slows down or
// speeds up mid-run moves both sides alike. Wall-clock time throughout.
//
// The iteration's manual time is the subject's alone; the counters say
//   ms           the subject's median, milliseconds
//   max_ms       the subject's slowest iteration (a frame's budget is its worst)
//   baseline_ms  the baseline's median; baseline_max_ms its slowest
//   vs_baseline  the median of the per-iteration ratios subject / baseline
//   vs_min, vs_max  the smallest and largest of those ratios
// Register with ->UseManualTime() and a fixed ->Iterations(n).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <type_traits>
#include <vector>

namespace tw_bench {

// Seconds `f` takes; a callable that returns a double times itself (the
// part it measures may be less than all it does).
template <class F>
double secondsOf(F&& f) {
    if constexpr (std::is_same_v<std::invoke_result_t<F>, double>) {
        return f();
    } else {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// `prepare` runs untimed at the start of every iteration, before either side
// (what both then show, such as the next frame's state).
template <class Subject, class Baseline, class Prepare>
void interleave(benchmark::State& state, Subject&& subject, Baseline&& baseline, Prepare&& prepare) {
    std::vector<double> subjects, baselines, ratios;
    bool subjectFirst = true;
    for (auto _ : state) {
        prepare();
        double s = 0, b = 0;
        if (subjectFirst) {
            s = secondsOf(subject);
            b = secondsOf(baseline);
        } else {
            b = secondsOf(baseline);
            s = secondsOf(subject);
        }
        subjectFirst = !subjectFirst;
        state.SetIterationTime(s);
        subjects.push_back(s);
        baselines.push_back(b);
        ratios.push_back(b > 0 ? s / b : 0.0);
    }
    state.counters["ms"] = median(subjects) * 1e3;
    if (!subjects.empty())
        state.counters["max_ms"] = *std::max_element(subjects.begin(), subjects.end()) * 1e3;
    state.counters["baseline_ms"] = median(baselines) * 1e3;
    if (!baselines.empty())
        state.counters["baseline_max_ms"] = *std::max_element(baselines.begin(), baselines.end()) * 1e3;
    state.counters["vs_baseline"] = median(ratios);
    if (!ratios.empty()) {
        state.counters["vs_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["vs_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
}

template <class Subject, class Baseline>
void interleave(benchmark::State& state, Subject&& subject, Baseline&& baseline) {
    interleave(state, subject, baseline, [] {});
}

}  // namespace tw_bench
