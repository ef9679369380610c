#pragma once
// Fixed 1/60 s steps from real time: real time accumulates and each whole
// step runs one frame. After a stall at most kMaxCatchUp steps run (the rest
// is dropped), and after a pause (background) nothing is caught up at all.
#include <cstdint>

namespace engine {

class FrameClock {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMaxCatchUp = 4;

    // Real seconds since the last call; returns how many steps to run now.
    int advance(double realSeconds);
    // Coming back from the background: the time away is forgotten and the
    // next advance runs exactly one step, whatever real time it reports.
    void resume() {
        pending_ = 0.0;
        resumed_ = true;
    }
    double pending() const { return pending_; }

private:
    double pending_ = 0.0;
    bool resumed_ = false;
};

}  // namespace engine
