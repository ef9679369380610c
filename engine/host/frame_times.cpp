/*
 * Measures the time from the first step of a frame to the moment it is shown, writes a line for
 * each and counts them in a histogram. stepStarts() opens a frame and shown() closes it, so
 * several steps may share one line. Percentiles come from the bins, so memory use does not grow
 * with the run.
 */
#include "engine/host/frame_times.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "engine/base/log.hpp"

namespace engine {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FrameTimes::FrameTimes() : FrameTimes(steadySeconds) {}

FrameTimes::FrameTimes(Clock clock) : clock_(std::move(clock)) {}

FrameTimes::~FrameTimes() {
    close();
}

bool FrameTimes::open(const std::string& path, std::string& error) {
    // Ends a record still in progress, with its summary, before the counters are cleared.
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write frame times to " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    summary_ = {};
    bins_.fill(0);
    std::fputs("# frame steps ms\n", file_);
    return true;
}

void FrameTimes::stepStarts() {
    if (!file_) return;
    if (!running_) {
        running_ = true;
        steps_ = 0;
        startedAt_ = clock_();
    }
    ++steps_;
}

void FrameTimes::shown(uint64_t frame) {
    if (!file_ || !running_) return;
    running_ = false;
    const double ms = (clock_() - startedAt_) * 1e3;
    std::fprintf(file_, "%llu %d %.3f\n", static_cast<unsigned long long>(frame), steps_, ms);
    ++summary_.frames;
    if (ms > summary_.slowestMs || summary_.frames == 1) {
        summary_.slowestMs = ms;
        summary_.slowestFrame = frame;
    }
    if (ms > 20.0) ++summary_.over20Ms;
    const double bin = ms / kBinMs;
    // The last slot, index kBins, takes everything from 250 ms up; a negative time from a clock
    // handed in lands in slot 0.
    ++bins_[bin < 0.0 ? 0 : bin >= static_cast<double>(kBins) ? kBins : static_cast<size_t>(bin)];
}

double FrameTimes::percentile(double p) const {
    if (summary_.frames == 0) return 0.0;
    // The smallest bin's upper edge below which at least p of the frames lie.
    const double wanted = p * static_cast<double>(summary_.frames);
    // With 100 frames and p = 0.99 the walk stops at the bin that brings the count to 99. A frame
    // of 16.64 ms lies in bin 166 and is reported as 16.7.
    uint64_t seen = 0;
    for (size_t i = 0; i < kBins; ++i) {
        seen += bins_[i];
        if (static_cast<double>(seen) >= wanted) return static_cast<double>(i + 1) * kBinMs;
    }
    // Reached when the wanted frame lies in the overflow slot, which has no upper edge.
    return summary_.slowestMs;
}

FrameTimes::Summary FrameTimes::summary() const {
    Summary s = summary_;
    s.p50Ms = percentile(0.5);
    s.p99Ms = percentile(0.99);
    return s;
}

void FrameTimes::close() {
    if (!file_) return;
    const Summary s = summary();
    logInfo(
        "host: frame times: %llu frames, p50 %.1f ms, p99 %.1f ms, slowest %.1f ms (frame %llu), %llu over "
        "20 ms; each in %s",
        static_cast<unsigned long long>(s.frames), s.p50Ms, s.p99Ms, s.slowestMs,
        static_cast<unsigned long long>(s.slowestFrame), static_cast<unsigned long long>(s.over20Ms),
        path_.c_str());
    if (std::fclose(file_) != 0) log("host: frame times: could not finish %s", path_.c_str());
    file_ = nullptr;
    // A frame that was begun but not shown is dropped.
    running_ = false;
}

}  // namespace engine
