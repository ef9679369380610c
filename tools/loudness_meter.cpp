/*
 * Measures how loud a block of interleaved samples is by running it through two separate
 * libebur128 states. The first takes the whole sound at once and yields the integrated loudness
 * and the true peak. The second takes a copy with silence appended, in small steps, and keeps the
 * highest momentary reading. Keeping them apart leaves the added silence out of the first two
 * figures.
 */
#include "loudness_meter.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace tools {

namespace {

using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

Meter makeMeter(int rate, int channels, int mode) {
    return Meter(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), mode),
                 [](ebur128_state* s) { ebur128_destroy(&s); });
}

double toDb(double linear) {
    // Zero has no logarithm, so silence maps to -inf; 0.5 gives about -6.02 dB.
    return linear > 0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

}  // namespace

Loudness measureLoudness(const std::vector<double>& interleaved, int rate, int channels) {
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    Loudness result{};

    Meter whole = makeMeter(rate, channels, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_double(whole.get(), interleaved.data(), frames);
    if (ebur128_loudness_global(whole.get(), &result.integrated) != EBUR128_SUCCESS)
        result.integrated = -std::numeric_limits<double>::infinity();
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double p = 0;
        ebur128_true_peak(whole.get(), static_cast<unsigned>(c), &p);
        // The loudest channel decides the peak, compared while still linear.
        peak = std::max(peak, p);
    }
    result.truePeak = toDb(peak);

    // The momentary window read every 10 ms, over the sound and 400 ms of
    // silence after it, so that a click shorter than the window is measured too.
    Meter moving = makeMeter(rate, channels, EBUR128_MODE_M);
    std::vector<double> padded(interleaved);
    padded.resize(padded.size() + static_cast<size_t>(rate * 4 / 10) * channels, 0.0);
    const size_t step = static_cast<size_t>(rate / 100);
    result.maxMomentary = -std::numeric_limits<double>::infinity();
    for (size_t at = 0; at < frames + static_cast<size_t>(rate * 4 / 10); at += step) {
        // The last step may be shorter: 100 frames at 22050 Hz pad to 8920, so after 40 steps of
        // 220 only 120 remain.
        const size_t n = std::min(step, padded.size() / channels - at);
        ebur128_add_frames_double(moving.get(), padded.data() + at * channels, n);
        double m = 0;
        if (ebur128_loudness_momentary(moving.get(), &m) == EBUR128_SUCCESS)
            result.maxMomentary = std::max(result.maxMomentary, m);
    }
    return result;
}

}  // namespace tools
