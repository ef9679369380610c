#include "engine/host/sdl/frame_clock.hpp"

namespace engine {

int FrameClock::advance(double realSeconds) {
    if (resumed_) {
        resumed_ = false;
        return 1;
    }
    if (realSeconds > 0) pending_ += realSeconds;
    int steps = 0;
    // A hair of tolerance so that a 60 Hz display's 16.66.. ms gives one step.
    while (pending_ + 1e-6 >= kStep && steps < kMaxCatchUp) {
        pending_ -= kStep;
        ++steps;
    }
    if (pending_ + 1e-6 >= kStep) pending_ = 0.0;
    if (pending_ < 0) pending_ = 0.0;
    return steps;
}

}  // namespace engine
