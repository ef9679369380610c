// Measures and sets the loudness of the pack's sounds before they are encoded.
//
// usage: tw_loudness measure FILE.wav...
//            one line per file: integrated LUFS, loudest 400 ms (LUFS), true peak (dBTP)
//        tw_loudness normalise integrated|momentary TARGET CEILING [--limit] IN.wav OUT.wav
//            scales IN so that its integrated loudness (or its loudest 400 ms)
//            is TARGET LUFS, unless its true peak would then pass CEILING dBTP:
//            then the peak sets the gain, and the sound stays quieter. With
//            --limit (mono only) the peaks above the ceiling are limited
//            instead, and the sound reaches its target. With --encoded
//            BEFORE.wav AFTER.wav (an encoder's input and its output decoded)
//            the target and the ceiling are raised by what the encoder lost.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "loudness_meter.hpp"
#include "peak_limiter.hpp"
#include "wav_file.hpp"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: tw_loudness measure FILE.wav...\n"
                 "       tw_loudness normalise integrated|momentary TARGET CEILING [--limit]\n"
                 "                   [--encoded BEFORE.wav AFTER.wav] IN.wav OUT.wav\n");
    return 2;
}

bool load(const char* path, tools::Wave& wave) {
    std::string error;
    if (tools::readWav(path, wave, error)) return true;
    std::fprintf(stderr, "tw_loudness: %s\n", error.c_str());
    return false;
}

bool number(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "measure") == 0) {
        for (int i = 2; i < argc; ++i) {
            tools::Wave wave;
            if (!load(argv[i], wave)) return 1;
            const auto l = tools::measureLoudness(wave.samples, wave.rate, wave.channels);
            std::printf("%7.2f LUFS  %7.2f LUFS  %6.2f dBTP  %s\n", l.integrated, l.maxMomentary, l.truePeak,
                        argv[i]);
        }
        return 0;
    }
    if (argc < 7 || std::strcmp(argv[1], "normalise") != 0) return usage();
    const bool integrated = std::strcmp(argv[2], "integrated") == 0;
    if (!integrated && std::strcmp(argv[2], "momentary") != 0) return usage();
    double target = 0, ceiling = 0;
    if (!number(argv[3], target) || !number(argv[4], ceiling)) return usage();
    bool limit = false;
    const char* encodedBefore = nullptr;
    const char* encodedAfter = nullptr;
    int at = 5;
    for (; at < argc - 2; ++at) {
        if (std::strcmp(argv[at], "--limit") == 0) {
            limit = true;
        } else if (std::strcmp(argv[at], "--encoded") == 0 && at + 2 < argc - 2) {
            encodedBefore = argv[++at];
            encodedAfter = argv[++at];
        } else {
            return usage();
        }
    }
    const char* inPath = argv[argc - 2];
    const char* outPath = argv[argc - 1];
    auto measure = [&](const tools::Wave& w) {
        const auto l = tools::measureLoudness(w.samples, w.rate, w.channels);
        return std::pair{integrated ? l.integrated : l.maxMomentary, l.truePeak};
    };
    if (encodedBefore) {
        tools::Wave before, after;
        if (!load(encodedBefore, before) || !load(encodedAfter, after)) return 1;
        const double loss = measure(before).first - measure(after).first;
        if (!std::isfinite(loss)) {
            std::fprintf(stderr, "tw_loudness: cannot compare %s with %s\n", encodedBefore, encodedAfter);
            return 1;
        }
        target += loss;
        ceiling += loss;
    }

    tools::Wave source;
    if (!load(inPath, source)) return 1;
    if (limit && source.channels != 1) {
        std::fprintf(stderr, "tw_loudness: --limit takes mono only (%s)\n", inPath);
        return 1;
    }
    const auto [loudness, peak] = measure(source);
    if (!std::isfinite(loudness) || !std::isfinite(peak)) {
        std::fprintf(stderr, "tw_loudness: %s is silent or too short to measure\n", inPath);
        return 1;
    }
    double gainDb = target - loudness;
    if (!limit && peak + gainDb > ceiling) gainDb = ceiling - peak;
    tools::Wave out = source;
    // Limiting lowers the loudness a little and the peaks between samples may
    // still pass the ceiling: a few rounds of measuring settle both.
    double sampleCeilingDb = ceiling;
    for (int round = 0; round < 8; ++round) {
        out.samples = source.samples;
        const double gain = std::pow(10.0, gainDb / 20.0);
        for (double& v : out.samples) v *= gain;
        if (!limit) break;
        tools::limitPeaks(out.samples, out.rate, std::pow(10.0, sampleCeilingDb / 20.0));
        const auto [l, p] = measure(out);
        if (p > ceiling) {
            sampleCeilingDb -= p - ceiling + 0.02;
        } else if (std::abs(l - target) > 0.02) {
            gainDb += target - l;
        } else {
            break;
        }
    }
    if (!tools::writeWav(outPath, out)) {
        std::fprintf(stderr, "tw_loudness: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
