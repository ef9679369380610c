// The check-up's step machine: timings from each drop to the next thumb, the
// hand hint, letting go short of the target, the finger a drag belongs to,
// the back key, and the tube that must not be dropped twice.
#include <gtest/gtest.h>

#include "checkup_rig.hpp"
#include "engine/base/log.hpp"
#include "game/screens/level_screen.hpp"

namespace {

using engine::Vec2;
// Drives the check-up through touches and the back key and checks what each does to the current
// step, the active tool and the pictures. Nearly every test builds a new rig, uses playTo or
// waitLit to reach a lit thumb, then carries or drops the tool and reads the view's state. Picking
// up sets activeTool, reaching the target clears it, and currentStep moves on when the step has
// run its course. A thumb's opacity tells its state: 180 waiting, 255 lit, 150 used.
constexpr double kFrame = 1.0 / 60.0;

// Each case plays all earlier steps on its own rig, so one step's timing cannot shift the next
// case.
TEST(CheckUpSteps, FromEachDropToTheNextThumbLit) {
    struct Case {
        int step;
        double seconds;  // from the drop (the third pump for the cuff)
    };
    const Case cases[] = {{1, 0.3}, {2, 3.3}, {3, 1.6}, {4, 7.3}, {5, 2.3}, {6, 2.1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        CheckUpRig r;
        r.playTo(c.step);
        ASSERT_TRUE(r.drop(c.step));
        // For the cuff the drop is not enough: the step goes on only after three pumps, and the
        // time counts from the last.
        if (c.step == 5) {
            r.pumpWhenReady();
            r.pumpWhenReady();
            r.pumpWhenReady();
        }
        // The pump helper ticked one frame after the third pump.
        const int before = c.step == 5 ? 1 : 0;
        const int frames =
            r.framesUntil([&] { return r.cu->toolThumbs[size_t(c.step + 1)]->getOpacity() == 255; });
        // For the cuff, 2.3 s are 138 frames: 1 ticked inside pump() and 137 counted here. A wait
        // that times out gives -1 and fails.
        EXPECT_NEAR((frames + before) * kFrame, c.seconds, kFrame + 1e-6);
        EXPECT_EQ(r.cu->currentStep, c.step + 1);
        EXPECT_TRUE(r.cu->handHint->isVisible());
    }
}

TEST(CheckUpSteps, HintSitsLeftOfTheCurrentThumbAndLowerForTheFirstTwo) {
    CheckUpRig r;
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(r.waitLit(step));
        const Vec2 home = r.cu->toolHomes[size_t(step)];
        // In design units, step 1's thumb at (547.99, 391.94) puts the hint at (447.99, 371.94);
        // from step 3 on, the height is the thumb's own.
        const Vec2 want = home + Vec2{-100.f * POSX(), step <= 2 ? -20.f * POSY() : 0.f};
        EXPECT_EQ(r.cu->handHint->getPosition(), want);
        EXPECT_TRUE(r.cu->handHint->isVisible());
        EXPECT_FALSE(r.cu->handHint->isFlippedX());
        // The wobble: 10 points right, then 10 left of that place, 0.5 s each.
        r.g.advance(0.5);
        EXPECT_NEAR(r.cu->handHint->getPositionX(), want.x + 10.f, 1e-3);
        r.g.advance(0.5);
        EXPECT_NEAR(r.cu->handHint->getPositionX(), want.x - 10.f, 1e-3);
        // Step 7 is not completed because no thumb follows it.
        if (step < 7) r.complete(step);
    }
}

TEST(CheckUpSteps, LettingGoShortOfTheTargetPutsEverythingBack) {
    for (int step = 1; step <= 7; ++step) {
        SCOPED_TRACE(step);
        CheckUpRig r;
        CheckUp_View& c = *r.cu;
        r.playTo(step);
        EXPECT_EQ(c.toolThumbs[size_t(step)]->getLocalZOrder(), 3) << "as set up";
        // Three tenths of the way is short of the target, so carry() returns false and the tool
        // stays in hand.
        const Vec2 halfway = r.thumb(step) + (r.target(step) - r.thumb(step)) * 0.3f;
        ASSERT_FALSE(r.carry(step, halfway, 4));
        EXPECT_EQ(c.activeTool, step);
        EXPECT_TRUE(c.targetGlow->isVisible());
        EXPECT_FALSE(c.handHint->isVisible());
        EXPECT_EQ(c.toolThumbs[size_t(step)]->getLocalZOrder(), 10);
        engine::Sprite* carried = c.carriedSprite(step);
        // The expected place takes the finger's path through the spaces, from view to GL to the
        // layer, because the layer is scaled in x.
        EXPECT_NEAR(carried->getPositionX(), c.convertToNodeSpace(r.g.director().convertToGL(halfway)).x,
                    1e-2);
        // From step 2 on, the thumb shrinks to 0 while a separate sprite follows the finger, step
        // 2's at a quarter of the usual scale.
        if (step > 1) {
            EXPECT_FLOAT_EQ(c.toolThumbs[size_t(step)]->getScaleX(), 0.f);
            EXPECT_FLOAT_EQ(carried->getScaleX(), step == 2 ? POSXY() * 0.25f : POSXY());
        }

        r.g.touchUp(halfway);
        EXPECT_EQ(c.activeTool, 0);
        EXPECT_EQ(c.currentStep, step);
        EXPECT_FALSE(c.targetGlow->isVisible());
        EXPECT_EQ(c.toolThumbs[size_t(step)]->getPosition(), c.toolHomes[size_t(step)]);
        EXPECT_EQ(c.toolThumbs[size_t(step)]->getLocalZOrder(), 2) << "not the 3 of the set-up";
        EXPECT_FLOAT_EQ(c.toolThumbs[size_t(step)]->getScaleX(), POSX());
        if (step > 1) {
            EXPECT_FLOAT_EQ(carried->getScaleX(), 0.f);
        }
        if (step == 7) {
            EXPECT_EQ(c.scanner->getPosition(), Vec2(0.f, 0.f));
            EXPECT_FALSE(loopPlaying(r.g.audio(), "applying_mask.mp3"));
        }
        // framesUntil looks before each tick, so 18 frames from the lift are 0.3 s at 60 frames a
        // second.
        EXPECT_EQ(r.framesUntil([&] { return c.handHint->isVisible(); }), 18) << "the hint 0.3 s later";

        // The player can try again at once, without limit.
        if (step < 7) {
            EXPECT_TRUE(r.drop(step));
        } else {
            // The scanner is not dropped on reaching its target but stays in hand to scrub, so
            // activeTool is still 7.
            r.carry(7, r.target(7), 6);
            EXPECT_EQ(c.activeTool, 7);
        }
    }
}

TEST(CheckUpSteps, OnlyTheCurrentToolAnswersAndStepOneGlidesHome) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    r.waitLit(1);
    for (int other = 2; other <= 7; ++other) {
        r.g.touchDown(r.thumb(other));
        EXPECT_EQ(c.activeTool, 0) << other;
        r.g.touchUp(r.thumb(other));
    }
    EXPECT_EQ(r.g.audio().countPlays("Button.mp3"), 0u);
    ASSERT_TRUE(r.drop(1));
    EXPECT_FALSE(c.backHair->isVisible());
    EXPECT_TRUE(c.clothes->isVisible());
    EXPECT_EQ(c.currentStep, 2) << "completed within the move";
    // Lets the glide home finish before the thumb's place is compared.
    r.g.advance(0.2);
    EXPECT_EQ(c.toolThumbs[1]->getPosition(), c.toolHomes[1]);
    EXPECT_EQ(c.toolThumbs[1]->getOpacity(), 150);
    EXPECT_EQ(c.toolThumbs[1]->getLocalZOrder(), 3);
    // The glow already stands on the next step's target.
    EXPECT_EQ(c.targetGlow->getPosition(), CheckUp_View::targetOf(2));
    // A used tool does not come back.
    r.waitLit(2);
    r.g.touchDown(r.thumb(1));
    EXPECT_EQ(c.activeTool, 0);
}

// A drag belongs to the finger that picked the tool up.
TEST(CheckUpSteps, ASecondFingerNeitherTakesTheToolOverNorDropsIt) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    r.playTo(3);
    const Vec2 halfway = r.thumb(3) + (r.target(3) - r.thumb(3)) * 0.4f;
    ASSERT_FALSE(r.carry(3, halfway, 4, /*id=*/0));
    const Vec2 held = c.tapeCase->getPosition();

    // The second finger lands right on the target, where taking the tool over would drop it at
    // once.
    r.g.touchDown(r.target(3), 1);
    r.g.touchMove(r.target(3), 1);
    EXPECT_EQ(c.tapeCase->getPosition(), held) << "the other finger's move";
    EXPECT_EQ(c.activeTool, 3);
    r.g.touchUp(r.target(3), 1);
    EXPECT_EQ(c.activeTool, 3) << "the other finger's lift";
    EXPECT_TRUE(c.targetGlow->isVisible());
    EXPECT_FALSE(c.isScheduled(&CheckUp_View::HandIndication));

    // The same point from finger 0 does drop the tool, so the finger's id was what made the
    // difference.
    r.g.touchMove(r.target(3), 0);
    EXPECT_EQ(c.activeTool, 0) << "the holder drops it";
    EXPECT_EQ(c.tapeCase->getPosition(), designPoint(386.68f, 354.98f));
    r.g.touchUp(r.target(3), 0);
}

TEST(CheckUpSteps, BackKeyWhileCarryingAndWhileAStepRuns) {
    enum When { Carrying, Running, Waiting };
    for (When when : {Carrying, Running, Waiting}) {
        SCOPED_TRACE(int(when));
        CheckUpRig r;
        r.playTo(4);
        // Two short moves, 40 points in all, leave the tool in hand when the key is pressed.
        if (when == Carrying) r.carry(4, r.thumb(4) + Vec2{0.f, -40.f}, 2);
        if (when == Running) {
            ASSERT_TRUE(r.drop(4));
        }
        const size_t buttons = r.g.audio().countPlays("Button.mp3");
        // The index of the first call the back key will cause. The stop of all effects has to come
        // before the click, or it would cut the click off.
        const size_t firstNew = r.g.audio().calls().size();
        r.g.backKey();
        r.g.backKey();
        EXPECT_EQ(r.g.audio().countPlays("Button.mp3"), buttons + 1) << "the second press is not heard";
        const auto& calls = r.g.audio().calls();
        ASSERT_GT(calls.size(), firstNew + 1);
        EXPECT_EQ(calls[firstNew].what, "stopAllEffects");
        EXPECT_EQ(calls[firstNew + 1].file, "Button.mp3");
        r.g.tick();
        EXPECT_NE(r.g.layer<Level_Screen>(), nullptr);
        // A depth of 1 shows the level screen replaced the check-up and was not pushed on top of
        // it.
        EXPECT_EQ(r.g.director().sceneStackDepth(), 1u);
    }
}

// The tube's thumb is back 0.5 s after its drop while the cream is spread
// until 1.8 s; it must not be dropped a second time in between.
TEST(CheckUpSteps, TheCreamTubeCannotBeDroppedAgainWhileItsStepRuns) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    r.playTo(6);
    ASSERT_TRUE(r.drop(6));
    // 0.6 s lies between the thumb's return at 0.5 s and the step's end at 1.8 s.
    r.g.advance(0.6);
    EXPECT_FLOAT_EQ(c.toolThumbs[6]->getScaleX(), POSX()) << "visibly back, as written";
    EXPECT_EQ(c.toolThumbs[6]->getOpacity(), 150);
    const size_t buttons = r.g.audio().countPlays("Button.mp3");
    // The touch does not make 6 the active tool, so carry() never sees a drop and returns false.
    EXPECT_FALSE(r.drop(6));
    EXPECT_EQ(r.g.audio().countPlays("Button.mp3"), buttons);

    // The step ends once, and the scanner's step is still to be played.
    r.framesUntil([&] { return c.currentStep == 7; });
    // Time enough for a second ending to show, which would move currentStep past 7.
    r.g.advance(3.0);
    EXPECT_EQ(c.currentStep, 7);
    EXPECT_EQ(r.g.director().sceneStackDepth(), 1u);
    EXPECT_FLOAT_EQ(c.creamTube->getScaleX(), 0.f);
    EXPECT_TRUE(r.lit(7));
    EXPECT_FALSE(c.creamHand->isVisible());
}

TEST(CheckUpSteps, TouchesEndLogTheGLPointAndTheScanArea) {
    CheckUpRig r;
    r.g.tap(r.g.view(100.f, 200.f));
    EXPECT_TRUE(r.g.log().contains("ccp(100.00, 200.00)"));
    EXPECT_TRUE(r.g.log().contains("Moniter_bg->setPosition(ccp(POSX*317.28,POSY*404.91));"));
    // The tap at (100, 200) is stored unchanged; converted to the layer's space, its x would
    // differ because of the 0.85 scale.
    EXPECT_EQ(r.cu->touchPoint, Vec2(100.f, 200.f)) << "GL, not the squeezed layer's space";
}

}  // namespace
