#pragma once
// How long each frame's work took, as the host's clock saw it: the fixed
// steps of the frame (update, input, dialogs), its drawing finished, and in a
// window the swap that shows it. A measuring aid (--frame-times FILE): one
// line per frame into the file, a summary into the log at the end. The game
// never sees the clock, so a run with the record is the same run as without.
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace engine {

class FrameTimes {
public:
    // Seconds from any fixed point; the steady clock unless a test hands one in.
    using Clock = std::function<double()>;

    FrameTimes();
    explicit FrameTimes(Clock clock);
    // Closes the file (see close()).
    ~FrameTimes();
    FrameTimes(const FrameTimes&) = delete;
    FrameTimes& operator=(const FrameTimes&) = delete;

    // Writes into `path` from now on; false with `error` when it cannot be created.
    bool open(const std::string& path, std::string& error);
    bool on() const { return file_ != nullptr; }

    // A step begins: the first since the last frame shown starts the frame's time.
    void stepStarts();
    // The frame is shown (drawn and finished, or swapped): one line with
    // `frame`, the steps run so far, how many of them this frame ran, and
    // its milliseconds. Nothing when no step started it.
    void shown(uint64_t frame);

    struct Summary {
        uint64_t frames = 0;
        double p50Ms = 0.0, p99Ms = 0.0;  // to the histogram's 0.1 ms
        double slowestMs = 0.0;
        uint64_t slowestFrame = 0;
        uint64_t over20Ms = 0;
    };
    Summary summary() const;
    // The summary into the log, and the file closed; nothing when off.
    void close();

private:
    // 0.1 ms bins up to a quarter second, then one for the rest.
    static constexpr double kBinMs = 0.1;
    static constexpr size_t kBins = 2500;
    double percentile(double p) const;

    Clock clock_;
    std::FILE* file_ = nullptr;
    std::string path_;
    bool running_ = false;
    double startedAt_ = 0.0;
    int steps_ = 0;
    Summary summary_;
    std::array<uint32_t, kBins + 1> bins_{};
};

}  // namespace engine
