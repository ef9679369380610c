// What the check-up's tools do on the mother: each drop effect over time, the
// cuff's pumps, the scan's thresholds and its looping sound.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "checkup_rig.hpp"

namespace {

using engine::Vec2;

// Compares each axis on its own, strictly under 0.01 design or screen units, so the rounding left
// by moves over time does not fail a position check.
bool near(Vec2 a, Vec2 b) {
    return std::abs(a.x - b.x) < 1e-2f && std::abs(a.y - b.y) < 1e-2f;
}

// Seconds after the drop, what holds then.
struct Probe {
    // Counted from the moment the drop has returned, not from the start of the rig's clock.
    double at;
    const char* what;
    std::function<bool(const CheckUp_View&)> holds;
};

// Each case plays a fresh rig up to its step, drops that step's tool, then walks one clock forward
// through the probes. The probes are snapshots: nothing is checked between two of them.
TEST(CheckUpTools, DropEffectsOverTime) {
    // The probes that capture by reference use this lambda when they are called, so it has to
    // outlive the table and the loop below.
    const auto P = [](float x, float y) { return designPoint(x, y); };
    struct Case {
        int step;
        // May be listed in any order, since the loop sorts them; step 6 lists 0.45 before 0.3.
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {2,
         {{0.5, "lips open, breath held",
           [](const CheckUp_View& c) {
               return c.openLips->isVisible() && c.characterBody->isPaused() &&
                      c.characterBody->getScaleX() == POSXY();
           }},
          {0.5, "in the mouth",
           [&](const CheckUp_View& c) { return near(c.thermometer->getPosition(), P(286.8f, 546.13f)); }},
          {1.4, "lips closed, the reading shows",
           [](const CheckUp_View& c) {
               return !c.openLips->isVisible() && c.thermometer->getImageName() == "ChackUp_Big.png";
           }},
          {1.55, "forward and enlarged",
           [&](const CheckUp_View& c) {
               return near(c.thermometer->getPosition(), P(575.88f, 434.83f)) &&
                      c.thermometer->getScaleX() == POSXY();
           }},
          {3.1, "breathing again, put away",
           [](const CheckUp_View& c) {
               return !c.characterBody->isPaused() && c.thermometer->getScaleX() == 0.f;
           }}}},
        {3,
         {{0.45, "pulled up the belly",
           [&](const CheckUp_View& c) {
               return near(c.tapeCase->getPosition(), P(386.68f, 454.98f)) &&
                      c.tapeBand->getScaleY() == POSY();
           }},
          {0.75, "turned for the second pull",
           [&](const CheckUp_View& c) {
               return c.tapeCase->getRotation() == 0.f && c.tapeBand->getRotation() == 0.f &&
                      near(c.tapeBand->getPosition(), P(363.76f, 329.04f));
           }},
          {1.15, "pulled across",
           [&](const CheckUp_View& c) {
               return near(c.tapeCase->getPosition(), P(200.23f, 327.01f)) &&
                      c.tapeBand->getScaleX() == POSX();
           }},
          {1.35, "band gone, case put away",
           [](const CheckUp_View& c) {
               return c.tapeBand->getScaleX() == 0.f && c.tapeCase->getScaleX() == 0.f;
           }}}},
        {4,
         {{0.1, "the outline shows",
           [](const CheckUp_View& c) {
               return c.heartOutline->isVisible() && c.heartMeter->getPercentage() < 5.f;
           }},
          {3.5, "half full",
           [](const CheckUp_View& c) { return std::abs(c.heartMeter->getPercentage() - 50.f) < 1.f; }},
          {7.05, "emptied and hidden again",
           [](const CheckUp_View& c) {
               return !c.heartOutline->isVisible() && c.heartMeter->getPercentage() == 0.f &&
                      c.stethoscope->getScaleX() == 0.f;
           }}}},
        {6,
         {{0.1, "the tube squeezes on the bump",
           [&](const CheckUp_View& c) { return near(c.creamTube->getPosition(), P(398.67f, 466.28f)); }},
          {0.45, "the tube is back on the table",
           [](const CheckUp_View& c) {
               return near(c.creamTube->getPosition(), c.toolHomes[6]) && c.creamTube->getScaleX() == 0.f;
           }},
          {0.3, "the hand spreads",
           [](const CheckUp_View& c) {
               return c.creamHand->isVisible() && c.bellyCream->getScaleX() == 1.f;
           }},
          {1.85, "spread, hand gone",
           [](const CheckUp_View& c) {
               // The spreading also ends the step: by 1.85 s the check-up already waits for tool
               // 7.
               return !c.creamHand->isVisible() && c.bellyCream->getImageName() == "ChackUp_Cream_3.png" &&
                      c.currentStep == 7;
           }}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A new rig for each case, so no effect or step reached by one drop carries into the next.
        CheckUpRig r;
        r.playTo(c.step);
        ASSERT_TRUE(r.drop(c.step));
        // Taken after the drop, so whatever time playing up to the step and dropping used is left
        // out of the probe times.
        const double t0 = r.g.time();
        std::vector<Probe> probes = c.probes;
        // The clock only runs forward, so step 6 has to become 0.1, 0.3, 0.45, 1.85. The sort
        // works on a copy because the table is const; probes with equal times may swap, which does
        // not matter as no time passes between them.
        std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) { return a.at < b.at; });
        for (const Probe& p : probes) {
            // Advances by what is still missing to the probe's absolute time, so rounding to
            // frames does not add up. Going from the probe at 0.5 to the one at 1.4 asks for about
            // 0.9 s.
            r.g.advance(t0 + p.at - r.g.time());
            EXPECT_TRUE(p.holds(*r.cu)) << p.what;
        }
    }
}

// The count is read straight after the drop with no time advanced, so the sound has to start with
// the drop itself, and exactly once.
TEST(CheckUpTools, SoundsOfTheDrops) {
    struct Case {
        int step;
        const char* sound;
    };
    for (const Case& c : {Case{4, "heartbeat speeding.mp3"}, Case{6, "sc3_kremica"}}) {
        CheckUpRig r;
        r.playTo(c.step);
        ASSERT_TRUE(r.drop(c.step));
        EXPECT_EQ(r.g.audio().countPlays(c.sound), 1u) << c.sound;
    }
}

// Shows which taps count as pumps. The tag keeps the tally as one plus the pumps: no pump leaves
// 1, three give 4, four give 5. Three pumps are needed to reach step 6.
TEST(CheckUpTools, CuffPumps) {
    struct Tap {
        bool onCuff;
        // Frames ticked before this tap. In the cases below 30 is too soon after a pump for the
        // next to count, while 61 is enough.
        int framesBefore;
    };
    struct Case {
        const char* name;
        std::vector<Tap> taps;
        size_t pumps;
        int tag;
        int stepAfter;  // 3 s after the last tap
    };
    // In the last case the fifth and sixth taps come at least 122 and 183 frames after the third,
    // and neither may add a sound or raise the tag.
    const Case cases[] = {
        {"a tap beside the cuff", {{false, 0}}, 0, 1, 5},
        {"again while it inflates", {{true, 0}, {true, 30}}, 1, 2, 5},
        {"three after each inflation", {{true, 0}, {true, 61}, {true, 61}}, 3, 4, 6},
        {"a fourth during the wait", {{true, 0}, {true, 61}, {true, 61}, {true, 61}}, 4, 5, 6},
        {"none after the fourth",
         {{true, 0}, {true, 61}, {true, 61}, {true, 61}, {true, 61}, {true, 61}},
         4,
         5,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckUpRig r;
        CheckUp_View& cu = *r.cu;
        r.playTo(5);
        // Picking the cuff up puts it under the finger: not a pump.
        ASSERT_TRUE(r.drop(5));
        EXPECT_EQ(r.g.audio().countPlays("Pressure.mp3"), 0u);
        EXPECT_EQ(cu.bpCuff->getTag(), 1);
        EXPECT_EQ(cu.bpCuff->getLocalZOrder(), 3);
        EXPECT_TRUE(cu.handHint->isFlippedX());
        EXPECT_EQ(cu.handHint->getPosition(), designPoint(120.f, 350.f));
        // A baseline, because the steps played to get here may have made bursts of their own; only
        // the difference belongs to this step.
        const size_t bursts = r.g.audio().countPlays("Particle.mp3");
        for (const Tap& t : c.taps) {
            r.g.tick(t.framesBefore);
            // Read again for each tap, after the frames have run, so the tap goes where the cuff
            // is now.
            const Vec2 cuff = cu.bpCuff->getPosition();
            r.g.tap(r.at(t.onCuff ? cuff : cuff + Vec2{200.f, 0.f}));
        }
        EXPECT_EQ(r.g.audio().countPlays("Pressure.mp3"), c.pumps);
        EXPECT_EQ(cu.bpCuff->getTag(), c.tag);
        // Longer than the two seconds between the third pump and the end of the step, so a step
        // that is going to end has ended by the check.
        r.g.advance(3.0);
        EXPECT_EQ(cu.currentStep, c.stepAfter);
        EXPECT_EQ(r.g.audio().countPlays("Particle.mp3") - bursts, c.stepAfter == 6 ? 1u : 0u);
    }
}

// Follows the hint and the audio call log through three pumps, then counts the frames until the
// step changes.
TEST(CheckUpTools, ThirdPumpIsCutAndTheStepEndsTwoSecondsLater) {
    CheckUpRig r;
    CheckUp_View& cu = *r.cu;
    r.playTo(5);
    ASSERT_TRUE(r.drop(5));
    r.pumpWhenReady();
    // The hand steps aside while the cuff inflates and comes back 2.7 s later.
    EXPECT_FALSE(cu.handHint->isVisible());
    r.g.advance(2.7);
    EXPECT_TRUE(cu.handHint->isVisible());
    r.pumpWhenReady();
    r.pumpWhenReady();
    const auto& calls = r.g.audio().calls();
    size_t third = 0;
    // Keeps the last match, which is the third pump's sound as only three pumps were made.
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].file == "Pressure.mp3") third = i;
    // Guards the index used next: a pump sound that closes the log would have no call after it.
    ASSERT_LT(third + 1, calls.size());
    EXPECT_EQ(calls[third + 1].what, "stopAllEffects");
    EXPECT_FALSE(cu.handHint->isVisible());
    EXPECT_FALSE(cu.handHint->isFlippedX());
    // With no action left running on it, the hint has none that could bring it back the way it
    // returned after the first pump.
    EXPECT_EQ(cu.handHint->numberOfRunningActions(), 0u);
    // The 119 frames counted here and the one already ticked make 120, which is two seconds at 60
    // frames a second.
    EXPECT_EQ(r.framesUntil([&] { return cu.currentStep == 6; }), 119)
        << "2 s after the pump, one frame ticked";
    EXPECT_EQ(cu.bpCuff->getTag(), 4);
}

// Each accepted move tests the opacity it finds before lowering it. Move 20 finds 198 and shows
// the screen, move 36 finds 150 and shows the baby, and move 70 finds 48 and ends the scan. The
// checkpoints sit on both sides of each change.
TEST(CheckUpTools, ScanThresholds) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    r.playTo(7);
    // Carries the scanner to a point away from the belly, so the cream is still at 255 when the
    // counting starts.
    r.carry(7, r.at(designPoint(600.f, 200.f)), 4);
    ASSERT_EQ(c.activeTool, 7);
    // Accepted move n sees the opacity 255 - 3 (n - 1) and takes 3 off.
    struct Checkpoint {
        int accepted;
        int opacity;
        bool screen, baby, done;
    };
    // Up to move 69 the opacity is 255 - 3n, as in 255 - 60 = 195 after 20. The last move breaks
    // the pattern: it leaves 0, not 45.
    const Checkpoint checkpoints[] = {
        {1, 252, false, false, false}, {19, 198, false, false, false}, {20, 195, true, false, false},
        {35, 150, true, false, false}, {36, 147, true, true, false},   {69, 48, true, true, false},
        {70, 0, true, true, true},
    };
    int accepted = 0;
    for (const Checkpoint& k : checkpoints) {
        SCOPED_TRACE(k.accepted);
        if (k.accepted == 20) {
            // One accepted move, then one too soon after it and one off the
            // target: only the first takes cream off.
            r.g.touchMove(r.target(7), 0);
            r.g.tick(2);
            r.g.touchMove(r.target(7) + Vec2{-2.f, 0.f}, 0);
            r.g.touchMove(r.at(designPoint(190.f, 407.f)), 0);
            // Set by hand as this block made the move itself, so the scrub below gets 0. Had
            // either extra move counted, the opacity would be 192 or less.
            accepted = 20;
        }
        r.scrub(k.accepted - accepted);
        accepted = k.accepted;
        r.g.tick(12);
        EXPECT_EQ(c.bellyCream->getOpacity(), k.opacity);
        // Only whether it has begun to show is tested here; full opacity is checked after the last
        // checkpoint.
        EXPECT_EQ(c.monitorScreen->getOpacity() > 0, k.screen);
        EXPECT_EQ(c.monitorBaby->getOpacity() > 0, k.baby);
        EXPECT_EQ(c.currentStep == CheckUp_View::kAllDone, k.done);
    }
    EXPECT_FLOAT_EQ(c.scanner->getScaleX(), 0.f) << "put away";
    EXPECT_EQ(c.monitorScreen->getOpacity(), 255);
    EXPECT_EQ(c.monitorBaby->getOpacity(), 255);
}

// The loop starts on entering the belly, runs on without restarting while the scanner stays there,
// and stops on leaving. Coming back starts it a second time.
TEST(CheckUpTools, ScanSoundLoopsOverTheBellyOnly) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    r.playTo(7);
    r.carry(7, r.at(designPoint(600.f, 200.f)), 4);
    // The edge point is the one that takes no cream off in the threshold test, yet it keeps the
    // sound going: the area for the sound is wider than the one for the cream.
    const Vec2 belly = r.target(7), edge = r.at(designPoint(190.f, 407.f)),
               away = r.at(designPoint(600.f, 200.f));
    struct Move {
        Vec2 to;
        bool looping;
        // A running total since the rig began, so a repeated number means the loop was not started
        // again.
        size_t plays;
    };
    const Move moves[] = {
        {away, false, 0}, {belly, true, 1}, {belly, true, 1},
        {edge, true, 1},  {away, false, 1}, {edge, true, 2},
    };
    for (size_t i = 0; i < std::size(moves); ++i) {
        r.g.touchMove(moves[i].to, 0);
        r.g.tick(6);
        EXPECT_EQ(loopPlaying(r.g.audio(), "applying_mask.mp3"), moves[i].looping) << i;
        // The flag has to agree with what the audio really plays after each move.
        EXPECT_EQ(c.scanSoundOn, moves[i].looping) << i;
        EXPECT_EQ(r.g.audio().countPlays("applying_mask.mp3"), moves[i].plays) << i;
    }
    // Lifting turns it off; the next pick-up goes on from the opacity reached.
    const int reached = c.bellyCream->getOpacity();
    // Makes sure the belly moves took some cream off; otherwise the comparison after the new
    // pick-up would prove nothing.
    EXPECT_LT(reached, 255);
    r.g.touchUp(edge, 0);
    EXPECT_FALSE(loopPlaying(r.g.audio(), "applying_mask.mp3"));
    EXPECT_FALSE(c.scanSoundOn);
    r.g.advance(0.4);
    r.g.touchDown(r.thumb(7));
    EXPECT_EQ(c.activeTool, 7);
    EXPECT_EQ(c.bellyCream->getOpacity(), reached);
}

// The scan's last move can come right after a new pick-up with the scanner
// straight onto the belly, where the sound would start once more.
TEST(CheckUpTools, NoScanSoundOutlivesTheScan) {
    // Ends the scan on the very move that could also start the sound, then keeps the finger moving
    // to see that nothing starts it afterwards.
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    r.playTo(7);
    r.carry(7, r.at(designPoint(600.f, 200.f)), 4);
    // 69 accepted moves leave 255 - 207 = 48, so the next accepted one is the last.
    r.scrub(69);
    ASSERT_EQ(c.bellyCream->getOpacity(), 48);
    r.g.touchUp(r.target(7));
    r.g.advance(0.4);
    // A new pick-up whose first move lands on the belly finishes the scan.
    r.g.touchDown(r.thumb(7));
    r.g.tick();
    r.g.touchMove(r.target(7));
    // The tool is let go within that same move, before any further frame runs.
    EXPECT_EQ(c.activeTool, 0);
    EXPECT_FALSE(loopPlaying(r.g.audio(), "applying_mask.mp3"));
    // The finger stays on the belly and keeps moving while the scan is pushed.
    for (int i = 0; i < 90; ++i) {
        // Shifts by 0, 1 or 2 points, so the finger keeps moving without leaving the belly.
        r.g.touchMove(r.target(7) + Vec2{float(i % 3), 0.f});
        r.g.tick();
    }
    // Proves the next scene really came up during those frames, so the silence was checked across
    // the change.
    EXPECT_NE(r.g.layer<Baby_View>(), nullptr);
    EXPECT_FALSE(loopPlaying(r.g.audio(), "applying_mask.mp3"));
    EXPECT_FALSE(c.scanSoundOn);
}

}  // namespace
