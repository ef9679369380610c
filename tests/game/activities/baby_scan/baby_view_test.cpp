// The baby scan: its layout and idle animations, the tape and the heart
// steps, the pop back to the check-up and the ways out of it.
#include "game/activities/baby_scan/baby_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/particle_system.hpp"
#include "game/kit/setting_pannel.hpp"
#include "game/screens/level_screen.hpp"
#include "tests/game/activities/checkup/checkup_rig.hpp"

namespace {

using engine::Vec2;
constexpr double kFrame = 1.0 / 60.0;
// Events are seen only at frame ends, so a measured time may be off by one frame; the small extra
// absorbs floating-point rounding.
constexpr double kTol = kFrame + 1e-6;

// The baby scan on the harness. Alone, it runs from its first frame with no
// transition; over the check-up, it is pushed the way the check-up pushes it.
class BabyScan {
public:
    // Alone replaces the rig's scene, OverCheckUp pushes the scan by hand with a 1 s transition,
    // and AfterTheCheckUp plays the check-up to its end so that it brings up the scan itself.
    enum Start { Alone, OverCheckUp, AfterTheCheckUp };
    explicit BabyScan(Start start = Alone, const std::function<void(GameHarness&)>& before = {}) : r(before) {
        if (start == Alone) {
            r.g.director().replaceScene(&Baby_View::scene);
            r.g.tick();
        } else {
            r.cu->addChild(std::make_unique<GoneFlag>(checkUpGone));
            if (start == OverCheckUp)
                r.g.director().pushScene(&Baby_View::scene, 1.f);
            else
                r.playTo(CheckUp_View::kAllDone);
            r.g.tick();
        }
        // The pointer is null if no scan is showing, which a test starting with AfterTheCheckUp
        // has to check before using it.
        b = r.g.layer<Baby_View>();
        if (b) b->addChild(std::make_unique<GoneFlag>(babyGone));
        // The frame already ticked counts as the scan's first, so age() starts at one frame rather
        // than at zero.
        t0 = r.g.time() - kFrame;
    }
    double age() const { return r.g.time() - t0; }
    // Past any scene change asked for so far (a pending one starts next frame).
    void settle() {
        r.g.tick();
        r.g.tickUntil([&] { return !r.g.director().isTransitioning(); });
    }
    Vec2 at(Vec2 layerPoint) const { return r.g.viewOf(*b, layerPoint); }
    Vec2 thumb(int step) const { return at(b->toolThumbs[size_t(step)]->getPosition()); }
    Vec2 target() const { return at(b->targetGlow->getPosition()); }
    // Full opacity alone is not enough: a thumb that still runs an action counts as not ready, and
    // so does one whose step is not the current one.
    bool lit(int step) const {
        const engine::Sprite* t = b->toolThumbs[size_t(step)];
        return b->currentStep == step && t->getOpacity() == 255 && t->numberOfRunningActions() == 0;
    }
    // Picks the step's tool up and moves toward the target in `moves` moves
    // one frame apart, stopping once dropped; the finger stays down.
    bool carry(int step, Vec2 to, int moves, int id = 0) {
        // Waiting here lets callers chain steps without timing the animations between them. The
        // finger then covers an equal share of the way each frame; with 12 moves the sixth is
        // halfway and the twelfth lands exactly on the goal. The tool being let go while the
        // finger is still down is what counts as a drop.
        r.g.tickUntil([&] { return lit(step); });
        const Vec2 from = thumb(step);
        r.g.touchDown(from, id);
        for (int i = 1; i <= moves; ++i) {
            r.g.tick();
            r.g.touchMove(from + (to - from) * (float(i) / float(moves)), id);
            if (b->activeTool == 0) return true;
        }
        return false;
    }
    // The finger is lifted even when the drop failed, so no touch is left over for the next step.
    // The target is read from the glow, which moves from step to step.
    bool drop(int step) {
        const bool dropped = carry(step, target(), 12);
        r.g.touchUp(target());
        return dropped;
    }
    // Taps a menu item of the scan's settings row.
    void tapItem(engine::MenuItemImage* item, int id = 1) { r.g.tap(r.g.viewOfBox(*item), id); }

    CheckUpRig r;
    // Not owned: the scene owns the layer, so this pointer dangles once the scan has been popped
    // or replaced. From then on ask babyGone or the harness instead.
    Baby_View* b = nullptr;
    double t0 = 0;
    bool checkUpGone = false;
    bool babyGone = false;
};

// Checks the state at the first frame, before the idle animations have had time to move anything
// far.
TEST(BabyScan, Layout) {
    BabyScan s;
    Baby_View& b = *s.b;
    // A null image marks a node that is not a Sprite, the heart meter, so the cast to Sprite is
    // skipped for that row.
    struct Row {
        engine::Node* node;
        const char* image;
        Vec2 at;  // design, or the baby image's own points for its eyes
        float sx, sy;
        int z;
        bool visible;
    };
    const Row rows[] = {
        {b.examTable, "baby_Table.png", {512.97f, 268.16f}, 1, 1, 0, true},
        {b.babyImage, "Layer_Baby.png", {518.97f, 501.22f}, 1, 1, 0, true},
        {b.babyEyes, "Layer_BabyEye.png", {109.57f, 196.41f}, 1, 1, 0, false},
        {b.toolThumbs[1], "Baby_thumb2.png", {252.43f, 235.65f}, 1, 1, 0, true},
        {b.toolThumbs[2], "Baby_Thumb1.png", {779.19f, 238.17f}, 1, 1, 0, true},
        {b.handHint, "indication.png", {0.f, 0.f}, 1, 1, 10, false},
        {b.targetGlow, "hint.png", {697.64f, 419.83f}, 1, 1, 10, false},
        {b.tapeBand, "Baby_Measure1.png", {697.64f, 425.34f}, 0, 0, 10, true},
        {b.tapeCase, "Baby_Measure2.png", {699.74f, 393.89f}, 0, 1, 10, true},
        {b.heartMeter, nullptr, {643.81f, 593.55f}, 1, 1, 10, true},
        {b.heartOutline, "ChackUp_Heart_blank.png", {643.81f, 593.55f}, 1, 1, 10, false},
        {b.heartProbe, "Baby_Use1.png", {448.12f, 422.34f}, 0, 1, 10, true},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.node, nullptr);
        SCOPED_TRACE(row.image ? row.image : "heart meter");
        if (row.image) {
            EXPECT_EQ(static_cast<engine::Sprite*>(row.node)->getImageName(), row.image);
        }
        // The eyes hang on the baby image and move with it, so their position is compared raw,
        // while the other rows go through designPoint.
        EXPECT_EQ(row.node->getParent(),
                  row.node == b.babyEyes ? static_cast<engine::Node*>(b.babyImage) : &b);
        EXPECT_EQ(row.node->getPosition(), row.node == b.babyEyes ? row.at : designPoint(row.at.x, row.at.y));
        if (row.node != b.babyImage) {
            EXPECT_FLOAT_EQ(row.node->getScaleX(), row.sx);
            EXPECT_FLOAT_EQ(row.node->getScaleY(), row.sy);
        }
        EXPECT_EQ(row.node->getLocalZOrder(), row.z);
        EXPECT_EQ(row.node->isVisible(), row.visible);
    }
    EXPECT_EQ(b.heartMeter->getSprite()->getImageName(), "ChackUp_Heart.png");
    EXPECT_EQ(b.heartMeter->getMidpoint(), Vec2(0.f, 0.f));
    EXPECT_EQ(b.heartMeter->getBarChangeRate(), Vec2(0.f, 1.f));
    EXPECT_EQ(b.handHint->getAnchorPoint(), Vec2(0.1f, 0.4f));
    EXPECT_EQ(b.tapeBand->getAnchorPoint(), Vec2(1.f, 0.5f));
    EXPECT_FLOAT_EQ(b.tapeBand->getRotation(), 90.f);
    EXPECT_FLOAT_EQ(b.tapeCase->getRotation(), -90.f);
    EXPECT_EQ(b.background->getImageName(), "Baby_BG.png");
    EXPECT_FLOAT_EQ(b.getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(b.background->getScaleX(), 1.25f);
    EXPECT_EQ(b.settingPanel->getLocalZOrder(), 100);
    EXPECT_EQ(b.currentStep, 1);
    // The background and the bubbles only: no fish.
    size_t sprites = 0, particles = 0;
    for (auto* child : b.getChildren()) {
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child)) {
            ++particles;
            EXPECT_EQ(p->getPosition(), Vec2(512.f, -100.f));
        }
        // rfind with start 0 can match only at the beginning, so this adds one for each image name
        // starting with "fish_".
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            sprites += sprite->getImageName().rfind("fish_", 0) == 0;
    }
    EXPECT_EQ(particles, 1u);
    EXPECT_EQ(sprites, 0u);
}

// The eyes show 2 s into a cycle for 0.3 s, then a pause follows. The pause is drawn once and
// reused: with bit 1 it is 1.8 s, so the second blink comes at 2.0 + 2.3 + 1.8 = 6.1 s, and with
// bit 0 at 5.1 s.
TEST(BabyScan, IdleAnimationsAndTheBlinkDrawnOnce) {
    for (uint32_t bit : {0u, 1u}) {
        SCOPED_TRACE(bit);
        BabyScan s(BabyScan::Alone, [bit](GameHarness& g) { g.random().script({0, 0, 0, 0, 0, bit}); });
        // The check-up under the rig drew five numbers; the scan draws one.
        const double pause = 0.8 + bit;
        for (int cycle = 0; cycle < 2; ++cycle) {
            const double shown = 2.0 + cycle * (2.3 + pause);
            // Advancing by the difference from the current time stops one frame short of the
            // blink, so a blink that comes early fails as well as one that comes late. The two
            // ticks after it step just past the expected moment.
            s.r.g.advance(s.t0 + shown - kFrame - s.r.g.time());
            EXPECT_FALSE(s.b->babyEyes->isVisible()) << cycle;
            s.r.g.tick(2);
            EXPECT_TRUE(s.b->babyEyes->isVisible()) << cycle;
            s.r.g.advance(0.3);
            EXPECT_FALSE(s.b->babyEyes->isVisible()) << cycle;
        }
    }
    BabyScan s;
    float lowRot = 0.f, highRot = 0.f;
    // 150 frames are 2.5 s, enough for the sway to reach both sides. The extremes are sampled once
    // a frame, hence the tolerances below.
    for (int f = 0; f < 150; ++f) {
        s.r.g.tick();
        lowRot = std::min(lowRot, s.b->babyImage->getRotation());
        highRot = std::max(highRot, s.b->babyImage->getRotation());
    }
    EXPECT_NEAR(highRot, 1.f, 1e-3);
    EXPECT_NEAR(lowRot, -1.f, 0.05);
    EXPECT_EQ(s.b->targetGlow->numberOfRunningActions(), 1u);
}

// Follows the first 60 frames and notes when each state is first seen; -1 means not seen yet. The
// first thumb is dimmed at 0.3 s and the second at 0.5 s, and at 0.7 s the first lights up
// together with the hint.
TEST(BabyScan, ThumbsFadeInAndTheFirstHint) {
    BabyScan s;
    Baby_View& b = *s.b;
    double dim1 = -1, dim2 = -1, lit = -1, hint = -1;
    for (int f = 0; f < 60; ++f) {
        if (dim1 < 0 && b.toolThumbs[1]->getOpacity() == 180) dim1 = s.age();
        if (dim2 < 0 && b.toolThumbs[2]->getOpacity() == 180) dim2 = s.age();
        if (lit < 0 && b.toolThumbs[1]->getOpacity() == 255) lit = s.age();
        if (hint < 0 && b.handHint->isVisible()) hint = s.age();
        // Frame 20 is about 0.35 s into the scan: the first thumb has reached 180 but is not yet
        // lit.
        if (f == 20) {
            // Still fading: no pick-up.
            s.r.g.touchDown(s.thumb(1));
            EXPECT_EQ(b.activeTool, 0);
            s.r.g.touchUp(s.thumb(1));
        }
        s.r.g.tick();
    }
    EXPECT_NEAR(dim1, 0.3, kTol);
    EXPECT_NEAR(dim2, 0.5, kTol);
    EXPECT_NEAR(lit, 0.7, kTol);
    EXPECT_NEAR(hint, 0.7, kTol);
    EXPECT_EQ(b.toolThumbs[2]->getOpacity(), 180);
    EXPECT_EQ(b.handHint->getPositionY(), b.toolThumbs[1]->getPositionY());
    // The hint stands 100 design points to the left of the thumb at the same height; the tolerance
    // lets it be up to 10 points to either side.
    EXPECT_NEAR(b.handHint->getPositionX(), b.toolThumbs[1]->getPositionX() - 100.f * POSX(), 10.f + 1e-3);
    // The other step's thumb does nothing.
    s.r.g.touchDown(s.thumb(2));
    EXPECT_EQ(b.activeTool, 0);
    s.r.g.touchUp(s.thumb(2));
}

// After the drop the tape runs by itself: the case goes up and comes back, turns by 90 degrees,
// then goes across. The step is complete only when the tape is put away at 1.7 s.
TEST(BabyScan, TapeMeasuresUpThenAcross) {
    BabyScan s;
    Baby_View& b = *s.b;
    ASSERT_TRUE(s.drop(1));
    EXPECT_EQ(b.tapeCase->getPosition(), designPoint(699.74f, 393.89f)) << "snaps to its place";
    EXPECT_FALSE(b.targetGlow->isVisible());
    const Vec2 band = designPoint(697.64f, 425.34f);
    const double t0 = s.r.g.time();
    struct Probe {
        double at;
        Vec2 caseAt;
        float bandScaleX;
        float caseRotation;
    };
    const Probe probes[] = {
        {0.6, band + Vec2{0.f, 220.f * POSY()}, POSX(), -90.f},
        {0.8, band, 0.f, -90.f},
        {0.9, band, 0.f, 0.f},
        {1.5, designPoint(464.55f, 416.83f), POSX(), 0.f},
    };
    // Times are measured from the drop and each advance is the difference to now, so rounding does
    // not add up from probe to probe. The band is at full length at 0.6 s and 1.5 s, and rolled in
    // at 0.8 s and 0.9 s between the two measurements.
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.at);
        s.r.g.advance(t0 + p.at - s.r.g.time());
        EXPECT_NEAR(b.tapeCase->getPositionX(), p.caseAt.x, 1e-2);
        EXPECT_NEAR(b.tapeCase->getPositionY(), p.caseAt.y, 1e-2);
        EXPECT_FLOAT_EQ(b.tapeBand->getScaleX(), p.bandScaleX);
        EXPECT_FLOAT_EQ(b.tapeCase->getRotation(), p.caseRotation);
    }
    // The band has been moved to a second starting point for the measurement across.
    EXPECT_EQ(b.tapeBand->getPosition(), designPoint(687.26f, 414.4f));
    EXPECT_EQ(b.currentStep, 1);
    // Counted just before the end, so that sounds played earlier in the step do not matter and
    // exactly one new burst is required.
    const size_t bursts = s.r.g.audio().countPlays("Particle.mp3");
    s.r.g.advance(t0 + 1.7 - s.r.g.time());
    EXPECT_EQ(b.currentStep, 2) << "ToolComplet at 1.7 s";
    EXPECT_FLOAT_EQ(b.tapeBand->getScaleX(), 0.f);
    EXPECT_EQ(s.r.g.audio().countPlays("Particle.mp3"), bursts + 1);
    // The glow is already at the heart step's place, although the second thumb needs another 0.3 s
    // to light up.
    EXPECT_EQ(b.targetGlow->getPosition(), designPoint(532.91f, 512.16f));
    EXPECT_EQ(b.toolThumbs[1]->getLocalZOrder(), 3);
    EXPECT_NEAR(s.r.framesUntil([&] { return s.lit(2); }) * kFrame, 0.3, kTol);
    // The used thumb comes back at full size but at 150, dimmer than the 180 of a thumb still
    // waiting for its turn.
    EXPECT_EQ(b.toolThumbs[1]->getOpacity(), 150);
    EXPECT_FLOAT_EQ(b.toolThumbs[1]->getScaleX(), POSX());
    EXPECT_FLOAT_EQ(b.tapeCase->getScaleX(), 0.f);
    EXPECT_TRUE(b.handHint->isVisible());
    // A used tool does not come back.
    s.r.g.touchDown(s.thumb(1));
    EXPECT_EQ(b.activeTool, 0);
}

TEST(BabyScan, LettingGoShortAndASecondFinger) {
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        BabyScan s;
        Baby_View& b = *s.b;
        // The second tool can be picked up only after the first step, so the tape has to be placed
        // first.
        if (step == 2) {
            ASSERT_TRUE(s.drop(1));
        }
        // The offset is 50 points long and stays well short of the target, so carry has to report
        // no drop and leave the tool in hand.
        ASSERT_FALSE(s.carry(step, s.thumb(step) + Vec2{30.f, -40.f}, 3));
        EXPECT_EQ(b.activeTool, step);
        EXPECT_TRUE(b.targetGlow->isVisible());
        // Thumb and tool swap by scale: while the tool is held its thumb is at zero, and letting
        // go reverses both.
        EXPECT_FLOAT_EQ(b.toolThumbs[size_t(step)]->getScaleX(), 0.f);
        EXPECT_FLOAT_EQ(b.toolOf(step)->getScaleX(), POSXY());

        // Another finger on the target neither moves the tool nor lets it go.
        const Vec2 held = b.toolOf(step)->getPosition();
        s.r.g.touchDown(s.target(), 1);
        s.r.g.touchMove(s.target(), 1);
        s.r.g.touchUp(s.target(), 1);
        EXPECT_EQ(b.toolOf(step)->getPosition(), held);
        EXPECT_EQ(b.activeTool, step);

        s.r.g.touchUp(s.thumb(step) + Vec2{30.f, -40.f});
        EXPECT_EQ(b.activeTool, 0);
        EXPECT_FALSE(b.targetGlow->isVisible());
        EXPECT_FLOAT_EQ(b.toolThumbs[size_t(step)]->getScaleX(), POSX());
        EXPECT_FLOAT_EQ(b.toolOf(step)->getScaleX(), 0.f);
        // 18 frames are 0.3 s. The hint coming back shows that the step can be tried again.
        EXPECT_EQ(s.r.framesUntil([&] { return b.handHint->isVisible(); }), 18);
        EXPECT_EQ(b.currentStep, step);
    }
}

// The meter fills evenly, 50 percent after 3.5 s and 100 after 7 s, and the step changes to 3 at
// that moment. The check-up has to lie underneath, because the scan ends by popping itself off the
// stack.
TEST(BabyScan, HeartFillsInSevenSecondsThenTheScanPops) {
    BabyScan s(BabyScan::OverCheckUp);
    s.settle();
    Baby_View& b = *s.b;
    ASSERT_TRUE(s.drop(1));
    ASSERT_TRUE(s.drop(2));
    EXPECT_EQ(s.r.g.audio().countPlays("heartbeat speeding.mp3"), 1u);
    EXPECT_TRUE(b.heartOutline->isVisible());
    EXPECT_EQ(b.heartProbe->getPosition(), designPoint(448.12f, 422.34f));
    s.r.g.advance(3.5);
    EXPECT_NEAR(b.heartMeter->getPercentage(), 50.f, 1.f);
    const int full = s.r.framesUntil([&] { return b.currentStep == 3; });
    EXPECT_NEAR(full * kFrame, 3.5, kTol);
    EXPECT_FLOAT_EQ(b.heartMeter->getPercentage(), 100.f);
    // The returning thumb (0.2 s, then a 0.1 s fade) asks for the pop.
    const int popped = s.r.framesUntil([&] { return s.r.g.layer<Baby_View>() == nullptr; });
    EXPECT_NEAR(popped * kFrame, 0.3, kTol);
    // It has to be the very layer that was covered, not a new check-up, and from here on the
    // scan's pointer must not be used.
    EXPECT_EQ(s.r.g.layer<CheckUp_View>(), s.r.cu);
    EXPECT_EQ(s.r.g.director().sceneStackDepth(), 1u);
    EXPECT_TRUE(s.babyGone);
}

// 2 s of the check-up's own time after the push: 1 s during the fade, the
// rest once the scan has popped.
TEST(BabyScan, EndPanelOneSecondAfterThePop) {
    BabyScan s(BabyScan::AfterTheCheckUp);
    ASSERT_NE(s.b, nullptr);
    s.settle();
    ASSERT_TRUE(s.drop(1));
    ASSERT_TRUE(s.drop(2));
    // A negative frame count stands for a condition that was not met in time, so this stops the
    // test if the scan never goes away.
    ASSERT_GE(s.r.framesUntil([&] { return s.r.g.layer<Baby_View>() == nullptr; }), 0);
    // Taken after the pop, so that only a thank-you played by the check-up once it runs again is
    // counted.
    const size_t thanks = s.r.g.audio().countPlays("thankyou.mp3");
    EXPECT_FALSE(s.r.g.log().contains("Com......"));
    const int frames = s.r.framesUntil([&] { return s.r.g.log().contains("Com......"); });
    EXPECT_NEAR(frames * kFrame, 1.0, kTol);
    EXPECT_EQ(s.r.g.audio().countPlays("thankyou.mp3"), thanks + 1);
    EXPECT_EQ(s.r.cu->settingPanel->isOpen, 1);
    EXPECT_TRUE(s.r.cu->settingPanel->levelItem->isEnabled());
    // All done: no thumb reacts any more.
    for (int step = 1; step <= CheckUp_View::kLastStep; ++step) {
        s.r.g.touchDown(s.r.thumb(step));
        EXPECT_EQ(s.r.cu->activeTool, 0) << step;
        s.r.g.touchUp(s.r.thumb(step));
    }
}

TEST(BabyScan, TheCoveredCheckUpGetsNoTouches) {
    BabyScan s(BabyScan::OverCheckUp);
    s.settle();
    // The last touch point and the number of logged points are both compared, so a touch that
    // arrives without picking up a tool would still be noticed.
    const Vec2 before = s.r.cu->touchPoint;
    const size_t logged = s.r.g.log().count("ccp(");
    for (int step = 1; step <= 7; ++step) {
        s.r.g.tap(s.r.thumb(step));
        s.r.g.tick();
    }
    // The cuff is tried too, as a touch target other than the thumbs.
    s.r.g.tap(s.r.at(s.r.cu->bpCuff->getPosition()));
    EXPECT_EQ(s.r.cu->touchPoint, before);
    EXPECT_EQ(s.r.g.log().count("ccp("), logged);
    EXPECT_EQ(s.r.cu->activeTool, 0);
}

// Leaving the scan leaves the level selection alone: no paused check-up stays.
TEST(BabyScan, BackKeyAndLevelLeaveTheLevelSelectionAlone) {
    enum Way { BackKey, LevelItem };
    for (Way way : {BackKey, LevelItem}) {
        SCOPED_TRACE(way == BackKey ? "back key" : "Level");
        BabyScan s(BabyScan::OverCheckUp);
        s.settle();
        // Two scenes on the stack is the starting point that matters: leaving has to remove the
        // covered check-up as well as the scan.
        ASSERT_EQ(s.r.g.director().sceneStackDepth(), 2u);
        if (way == BackKey) {
            s.r.g.backKey();
        } else {
            s.tapItem(s.b->settingPanel->settingButton);
            // The settings row needs time to open before its Level item can be tapped.
            s.r.g.advance(1.1);
            s.tapItem(s.b->settingPanel->levelItem);
        }
        s.settle();
        s.r.g.tick();
        EXPECT_NE(s.r.g.layer<Level_Screen>(), nullptr);
        EXPECT_EQ(s.r.g.director().sceneStackDepth(), 1u);
        EXPECT_TRUE(s.checkUpGone);
        EXPECT_TRUE(s.babyGone);
    }
}

// A Level tap starts a fade that the scan's pop cannot overrule.
TEST(BabyScan, LevelTapJustBeforeThePopWins) {
    BabyScan s(BabyScan::OverCheckUp);
    s.settle();
    ASSERT_TRUE(s.drop(1));
    ASSERT_TRUE(s.drop(2));
    // The heart has been filling since the drop: 5.0 + 1.1 + 0.8 = 6.9 s of its 7 s have passed at
    // the Level tap.
    s.r.g.advance(5.0);
    s.tapItem(s.b->settingPanel->settingButton);
    s.r.g.advance(1.1);
    // 0.1 s before the heart is full: the pop comes 0.4 s into the fade.
    s.r.g.advance(0.8);
    s.tapItem(s.b->settingPanel->levelItem);
    s.r.g.tick();
    ASSERT_TRUE(s.r.g.director().isTransitioning());
    s.settle();
    s.r.g.tick();
    // The log line proves that the pop was really asked for and turned down; without it the test
    // would also pass if the pop had not come during the fade.
    EXPECT_TRUE(s.r.g.log().contains("scene change refused: pop"));
    EXPECT_NE(s.r.g.layer<Level_Screen>(), nullptr);
    EXPECT_EQ(s.r.g.director().sceneStackDepth(), 1u);
    EXPECT_TRUE(s.checkUpGone);
}

// And one in the check-up's row during its last scan moves: the push of the
// scan is refused, the fade goes on to the level selection.
TEST(BabyScan, LevelTapDuringTheLastScanMovesWinsOverThePush) {
    CheckUpRig r;
    bool gone = false;
    r.cu->addChild(std::make_unique<GoneFlag>(gone));
    // The settings row is opened before the last tool is picked up, so that Level is ready to tap
    // in the short gap before the push.
    r.playTo(7);
    SettingPannel& panel = *r.cu->settingPanel;
    r.g.tap(r.g.viewOfBox(*panel.settingButton), 1);
    r.g.advance(1.1);
    r.carry(7, r.at(designPoint(600.f, 200.f)), 4);
    r.scrub(69);
    r.g.touchMove(r.target(7));  // the 70th: 0.1 s to the push
    // Two frames are about 0.03 s of the 0.1 s, so the tap comes after the last scan move but
    // before the push.
    r.g.tick(2);
    r.g.tap(r.g.viewOfBox(*panel.levelItem), 1);
    bool scanShown = false;
    // The scan is looked for in every one of the 120 frames, 2 s in all, since one that showed up
    // briefly would be gone again by the end.
    for (int f = 0; f < 120; ++f) {
        r.g.tick();
        scanShown = scanShown || r.g.layer<Baby_View>() != nullptr;
    }
    EXPECT_TRUE(r.g.log().contains("scene change refused: push"));
    EXPECT_FALSE(scanShown);
    EXPECT_NE(r.g.layer<Level_Screen>(), nullptr);
    EXPECT_EQ(r.g.director().sceneStackDepth(), 1u);
    EXPECT_TRUE(gone);
    // The tool was still in use when the scene changed, so its looping sound has to stop with the
    // check-up.
    EXPECT_FALSE(loopPlaying(r.g.audio(), "applying_mask.mp3"));
}

}  // namespace
