// Synthesises the game's sound effects and its two tunes as 16-bit mono WAV
// files. Every sound is a small recipe of sines, noise and envelopes; the
// output is deterministic (fixed seeds), so rebuilding the pack changes nothing.
// Their loudness is set afterwards (tw_loudness, assets/sounds/levels.tsv).
//
// usage: tw_sound_synth NAME OUT.wav      (NAME as listed by --list)
//        tw_sound_synth --list
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "wav_file.hpp"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0);
}

// Adds `s` into `dst` starting at `at` seconds, growing dst as needed.
void mixAt(Samples& dst, const Samples& s, double at, double gain = 1.0) {
    const size_t start = static_cast<size_t>(at * kRate);
    if (dst.size() < start + s.size()) dst.resize(start + s.size(), 0.0);
    for (size_t i = 0; i < s.size(); ++i) dst[start + i] += s[i] * gain;
}

// A sine whose frequency glides from f0 to f1, with an attack/decay envelope.
Samples tone(double f0, double f1, double seconds, double attack, double decayPower, double harmonics = 0.0) {
    Samples s(static_cast<size_t>(seconds * kRate));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double u = t / seconds;
        const double f = f0 + (f1 - f0) * u;
        phase += 2 * kPi * f / kRate;
        const double env = (t < attack ? t / attack : 1.0) * std::pow(1.0 - u, decayPower);
        s[i] =
            env * (std::sin(phase) + harmonics * std::sin(2 * phase) + harmonics * 0.5 * std::sin(3 * phase));
    }
    return s;
}

// White noise through a one-pole low-pass (cutoff 0..1), with an envelope.
Samples noise(double seconds, double cutoff, double decayPower, unsigned seed, double attack = 0.005) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    Samples s(static_cast<size_t>(seconds * kRate));
    double y = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double u = t / seconds;
        y += cutoff * (d(rng) - y);
        const double env = (t < attack ? t / attack : 1.0) * std::pow(1.0 - u, decayPower);
        s[i] = y * env;
    }
    return s;
}

void normalise(Samples& s, double peak) {
    double m = 1e-9;
    for (double v : s) m = std::max(m, std::abs(v));
    for (double& v : s) v *= peak / m;
}

// A soft bell-like note for the tunes: a few harmonics, quick attack, long decay.
Samples note(double freq, double seconds, double brightness = 0.3) {
    Samples s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env =
            std::min(1.0, t / 0.01) * std::exp(-3.0 * t / seconds) * std::min(1.0, (seconds - t) / 0.02);
        const double w = 2 * kPi * freq * t;
        s[i] = env * (std::sin(w) + brightness * std::sin(2 * w) + brightness * 0.3 * std::sin(3 * w));
    }
    return s;
}

double midi(int n) {
    return 440.0 * std::pow(2.0, (n - 69) / 12.0);
}

Samples button() {
    Samples s = tone(1400, 900, 0.06, 0.002, 3.0, 0.2);
    normalise(s, 0.7);
    return s;
}

Samples buttonEffect() {
    Samples s = tone(320, 980, 0.16, 0.004, 1.5, 0.3);
    mixAt(s, tone(980, 1300, 0.06, 0.002, 2.0), 0.1, 0.4);
    normalise(s, 0.7);
    return s;
}

Samples sparkle() {
    Samples s = silence(0.7);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> f(2200, 4200);
    for (int i = 0; i < 9; ++i) {
        // Drawn one by one: the order in which a call's arguments are worked
        // out differs between compilers, and the sound must not.
        const double f1 = f(rng);
        const double f0 = f(rng);
        mixAt(s, tone(f0, f1, 0.18, 0.002, 2.5), 0.05 * i, 0.5);
    }
    normalise(s, 0.6);
    return s;
}

Samples drop() {
    Samples s = tone(900, 180, 0.22, 0.002, 1.2, 0.2);
    mixAt(s, noise(0.12, 0.08, 3.0, 3), 0.18, 0.8);
    normalise(s, 0.75);
    return s;
}

Samples pump() {
    Samples s = noise(0.45, 0.12, 1.0, 11, 0.05);
    mixAt(s, tone(140, 90, 0.3, 0.01, 2.0), 0.0, 0.3);
    normalise(s, 0.7);
    return s;
}

// Lub-dub beats whose period shrinks from 0.9 s to 0.45 s over about 7 s.
Samples heartbeat() {
    Samples s = silence(7.2);
    double t = 0.1, period = 0.9;
    while (t < 6.8) {
        mixAt(s, tone(70, 50, 0.12, 0.005, 2.0, 0.4), t, 1.0);
        mixAt(s, tone(60, 45, 0.10, 0.005, 2.0, 0.4), t + 0.18, 0.7);
        t += period;
        period = std::max(0.45, period * 0.93);
    }
    normalise(s, 0.8);
    return s;
}

// A gentle scanner hum that loops cleanly: 2 s holding whole cycles of every
// component (60 Hz, 120 Hz and a 2 Hz wobble).
Samples scanBuzz() {
    Samples s(static_cast<size_t>(2.0 * kRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double wobble = 0.7 + 0.3 * std::sin(2 * kPi * 2.0 * t);
        s[i] = wobble * (std::sin(2 * kPi * 60 * t) * 0.6 + std::sin(2 * kPi * 120 * t) * 0.3 +
                         std::sin(2 * kPi * 480 * t) * 0.08);
    }
    normalise(s, 0.5);
    return s;
}

Samples crunch() {
    Samples s = silence(3.2);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> jitter(0.0, 0.08);
    for (double t = 0.05; t < 3.0; t += 0.22 + jitter(rng)) {
        mixAt(s, noise(0.09, 0.5, 2.0, static_cast<unsigned>(t * 1000)), t, 1.0);
        mixAt(s, noise(0.05, 0.3, 2.0, static_cast<unsigned>(t * 2000)), t + 0.06, 0.6);
    }
    normalise(s, 0.7);
    return s;
}

Samples squish() {
    Samples s = noise(0.8, 0.05, 0.8, 21, 0.08);
    Samples wob(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        wob[i] = std::sin(2 * kPi * (180 + 60 * std::sin(2 * kPi * 5 * t)) * t) * 0.25 * (1 - t / 0.8);
    }
    mixAt(s, wob, 0.0, 1.0);
    normalise(s, 0.6);
    return s;
}

Samples tick() {
    Samples s = tone(2600, 2400, 0.035, 0.001, 4.0);
    normalise(s, 0.55);
    return s;
}

Samples jingle() {
    Samples s = silence(1.8);
    const int notes[] = {72, 76, 79, 84, 79, 84};
    const double at[] = {0.0, 0.15, 0.3, 0.45, 0.75, 0.9};
    for (int i = 0; i < 6; ++i) mixAt(s, note(midi(notes[i]), 0.8, 0.4), at[i], i >= 4 ? 0.7 : 1.0);
    normalise(s, 0.7);
    return s;
}

// Plays a melody (MIDI note, beats) at `beat` seconds per beat; a tail of
// `tail` seconds holds the last decay. Notes are cut to their slot so the tune
// stays in time.
Samples melody(const std::vector<std::pair<int, double>>& notes, double beat, double totalSeconds,
               const std::vector<std::pair<int, double>>& bass = {}) {
    Samples s(static_cast<size_t>(totalSeconds * kRate), 0.0);
    double t = 0.0;
    for (auto [n, beats] : notes) {
        if (n > 0) mixAt(s, note(midi(n), beats * beat * 1.6, 0.25), t, 0.8);
        t += beats * beat;
    }
    t = 0.0;
    for (auto [n, beats] : bass) {
        if (n > 0) mixAt(s, note(midi(n), beats * beat, 0.1), t, 0.35);
        t += beats * beat;
    }
    s.resize(static_cast<size_t>(totalSeconds * kRate), 0.0);
    // A short fade at both ends so the loop point never clicks.
    const size_t fade = kRate / 50;
    for (size_t i = 0; i < fade && i < s.size(); ++i) {
        s[i] *= static_cast<double>(i) / fade;
        s[s.size() - 1 - i] *= static_cast<double>(i) / fade;
    }
    normalise(s, 0.6);
    return s;
}

// The traditional nursery melody, two verses' worth (48 beats), stretched to
// exactly 26.38 s: the care activity completes its headphones step then.
Samples twinkle() {
    const std::vector<std::pair<int, double>> verse = {
        {60, 1}, {60, 1}, {67, 1}, {67, 1}, {69, 1}, {69, 1}, {67, 2}, {65, 1}, {65, 1}, {64, 1}, {64, 1},
        {62, 1}, {62, 1}, {60, 2}, {67, 1}, {67, 1}, {65, 1}, {65, 1}, {64, 1}, {64, 1}, {62, 2}, {67, 1},
        {67, 1}, {65, 1}, {65, 1}, {64, 1}, {64, 1}, {62, 2}, {60, 1}, {60, 1}, {67, 1}, {67, 1}, {69, 1},
        {69, 1}, {67, 2}, {65, 1}, {65, 1}, {64, 1}, {64, 1}, {62, 1}, {62, 1}, {60, 2},
    };
    const double total = 26.38;
    const double beat = (total - 1.5) / 48.0;  // leave the last note room to ring out
    std::vector<std::pair<int, double>> bass;
    for (int bar = 0; bar < 12; ++bar) bass.push_back({bar % 2 ? 43 : 48, 4});
    return melody(verse, beat, total, bass);
}

// A calm looping tune: 8 bars of 4 beats at 0.5 s per beat (16 s).
Samples backgroundMusic() {
    const std::vector<std::pair<int, double>> tune = {
        {64, 1}, {67, 1}, {72, 2}, {71, 1}, {67, 1}, {69, 2}, {65, 1}, {69, 1},
        {72, 2}, {71, 1}, {67, 1}, {64, 2}, {62, 1}, {65, 1}, {69, 2}, {67, 1},
        {64, 1}, {60, 2}, {62, 1}, {64, 1}, {67, 1}, {65, 1}, {64, 2}, {62, 2},
    };
    const std::vector<std::pair<int, double>> bass = {{48, 4}, {45, 4}, {41, 4}, {43, 4},
                                                      {41, 4}, {48, 4}, {43, 4}, {48, 4}};
    return melody(tune, 0.5, 16.0, bass);
}

const std::map<std::string, std::function<Samples()>>& recipes() {
    static const std::map<std::string, std::function<Samples()>> r = {
        {"Button.mp3", button},          {"Button_Effect.mp3", buttonEffect},
        {"Particle.mp3", sparkle},       {"effect_object_drop.mp3", drop},
        {"Pressure.mp3", pump},          {"heartbeat speeding.mp3", heartbeat},
        {"applying_mask.mp3", scanBuzz}, {"Eating Chips.mp3", crunch},
        {"sc3_kremica", squish},         {"test5.mp3", tick},
        {"Title.mp3", jingle},           {"Bg_Music.mp3", backgroundMusic},
        {"twinkle.mp3", twinkle},
    };
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, fn] : recipes()) std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: tw_sound_synth NAME OUT.wav | --list\n");
        return 2;
    }
    const auto it = recipes().find(argv[1]);
    if (it == recipes().end()) {
        std::fprintf(stderr, "tw_sound_synth: no recipe for \"%s\"\n", argv[1]);
        return 2;
    }
    if (!tools::writeWav(argv[2], tools::Wave{kRate, 1, it->second()})) {
        std::fprintf(stderr, "tw_sound_synth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
