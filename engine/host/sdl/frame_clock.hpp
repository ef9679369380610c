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
    // Forget the time accumulated (coming back from the background).
    void reset() { pending_ = 0.0; }
    double pending() const { return pending_; }

private:
    double pending_ = 0.0;
};

}  // namespace engine
