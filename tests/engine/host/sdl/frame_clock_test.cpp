/*
 * Checks how engine::FrameClock turns elapsed time into whole steps of kStep: fractions carry over
 * between advance() calls, a long stall is capped, and after resume() the next advance() runs one
 * step and leaves nothing pending.
 */
#include "engine/host/sdl/frame_clock.hpp"

#include <gtest/gtest.h>

namespace {

TEST(FrameClock, RealTimeBecomesWholeStepsWithACappedCatchUp) {
    struct Case {
        const char* name;
        std::vector<double> deltas;
        std::vector<int> steps;
    };
    const double f = engine::FrameClock::kStep;
    const std::vector<Case> cases = {
        {"one display frame is one step", {f, f, f}, {1, 1, 1}},
        {"half frames add up", {f / 2, f / 2, f / 2, f / 2}, {0, 1, 0, 1}},
        {"a stall runs a few steps and drops the rest", {0.5, f}, {4, 1}},
        {"a 120 Hz display steps every other frame", {f / 2, f / 2, f / 2}, {0, 1, 0}},
    };
    // Each case starts a new clock, so no fraction leaks between cases. After the stall the next
    // delta gives 1, not 4: the dropped time is not made up later.
    for (const Case& c : cases) {
        engine::FrameClock clock;
        for (size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(clock.advance(c.deltas[i]), c.steps[i]) << c.name << " #" << i;
    }
}

// The loop that sees the foreground event measured the whole time away; it
// must run one step, not a capped catch-up.
TEST(FrameClock, ComingBackRunsOneStepWhateverTheTimeAway) {
    const double f = engine::FrameClock::kStep;
    engine::FrameClock clock;
    EXPECT_EQ(clock.advance(f / 2), 0);
    clock.resume();
    EXPECT_EQ(clock.advance(30.0), 1);
    EXPECT_EQ(clock.pending(), 0.0);
    EXPECT_EQ(clock.advance(f), 1);
}

}  // namespace
