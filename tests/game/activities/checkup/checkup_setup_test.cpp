// The check-up's set-up: what stands where, the ambience's departures, the
// idle animations and the thumbs' arrival with the first hint.
#include <gtest/gtest.h>

#include <algorithm>

#include "checkup_rig.hpp"
#include "engine/scene/particle_system.hpp"
#include "game/kit/setting_pannel.hpp"

namespace {

using engine::Vec2;
// Builds the check-up on a fresh rig for each test and checks the state it starts in, then how
// that state changes with no step played. The first tests read positions, scales, order and audio
// calls straight after construction; the later ones step the clock and note when eyes, thumbs and
// body change. The rig's constructor has already ticked once, so tests that measure from the
// scene's start take their zero one frame before the current time. Random draws come from the
// harness, which lets the blink test script them.
constexpr double kFrame = 1.0 / 60.0;

// Compares every listed node with one row of expected values. Positions are in design units and go
// through designPoint before comparison, also for children of the body, whose positions are
// relative to it.
TEST(CheckUpSetup, LayoutTable) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    enum Parent { Layer, Body };
    struct Row {
        engine::Node* node;
        const char* image;
        Parent parent;
        Vec2 at;
        // A scale of 0 is how the tools are kept out of sight until they are used: they stay
        // visible in the node's sense, so the visible column alone does not tell what the player
        // sees.
        float sx, sy;
        int z;
        bool visible;
    };
    const Row rows[] = {
        {c.chair, "ChachUp_Chair.png", Layer, {262.97f, 257.13f}, 1, 1, 0, true},
        {c.characterBody, "Character_body.png", Layer, {172.99f, 330.5f}, 1, 1, 0, true},
        {c.characterHand, "Character_Hand1.png", Body, {284.59f, 396.94f}, 1, 1, 0, true},
        {c.clothes, "ChackUp_Clothuse.png", Body, {341.98f, 596.11f}, 1, 1, 0, false},
        {c.frontHand, "Character_front_hand.png", Body, {437.31f, 506.29f}, 1, 1, 0, true},
        {c.backHair, "Character_back_hair.png", Body, {249.08f, 553.23f}, 1, 1, -1, true},
        {c.closedEyes, "Character_eyeclose.png", Body, {359.49f, 639.56f}, 1, 1, 0, false},
        {c.openLips, "Character_open_lips.png", Body, {369.87f, 594.65f}, 1, 1, 0, false},
        {c.checkupTable, "ChachUp_Table.png", Layer, {698.28f, 268.16f}, 1, 1, 0, true},
        {c.monitor, "ChackUp_moniter.png", Layer, {703.83f, 543.34f}, 1, 1, 0, true},
        {c.panelBacks[0], "Panel_Back.png", Layer, {295.03f, 40.02f}, 1, 1, 0, true},
        {c.panelBacks[1], "Panel_Back.png", Layer, {561.06f, 40.02f}, 1, 1, 0, true},
        {c.panelBacks[2], "Panel_Back.png", Layer, {811.66f, 40.02f}, 1, 1, 0, true},
        {c.thermometer, "ChackUp_Big_blank.png", Layer, {561.06f, 40.02f}, 0, 0, 15, true},
        {c.panelFronts[0], "Panel_front.png", Layer, {295.03f, 40.02f}, 1, 1, 4, true},
        {c.panelFronts[1], "Panel_front.png", Layer, {561.06f, 40.02f}, 1, 1, 4, true},
        {c.panelFronts[2], "Panel_front.png", Layer, {811.66f, 40.02f}, 1, 1, 4, true},
        {c.brush, "Brush_1.png", Layer, {206.39f, 649.97f}, 1, 1, -4, true},
        {c.targetGlow, "hint.png", Layer, {206.39f, 649.97f}, 1, 1, 10, false},
        {c.handHint, "indication.png", Layer, {447.99f, 391.94f}, 1, 1, 10, false},
        {c.tapeBand, "use2.png", Layer, {383.76f, 329.04f}, 0, 0, 10, true},
        {c.tapeCase, "use1.png", Layer, {386.68f, 354.98f}, 0, 1, 10, true},
        {c.bellyCream, "ChackUp_Cream_1.png", Body, {492.73f, 469.59f}, 0, 0, 10, true},
        {c.creamTube, "ChackUp_Use.png", Layer, {398.67f, 445.28f}, 0, 1, 10, true},
        {c.scanArea, "ChackUp_Cream_1.png", Layer, {317.28f, 404.91f}, 1, 1, 10, false},
        {c.stethoscope, "ChackUp_Stethoscope.png", Layer, {169.1f, 422.83f}, 0, 1, 10, true},
        {c.heartMeter, nullptr, Layer, {705.58f, 553.59f}, 1, 1, 10, true},
        {c.heartOutline, "ChackUp_Heart_blank.png", Layer, {705.58f, 553.59f}, 1, 1, 10, false},
        {c.bpCuff, "Bp_Checkup1.png", Layer, {88.68f, 417.4f}, 0, 1, 10, true},
        {c.scanner, "ChackUp_Scaner.png", Layer, {88.68f, 417.4f}, 0, 1, 10, true},
        {c.creamHand, "ChackUp_Hand.png", Layer, {329.28f, 352.95f}, 1, 1, 10, false},
        {c.monitorScreen, "ChackUp_moniterbg.png", Layer, {703.64f, 551.64f}, 1, 1, 10, true},
        {c.monitorBaby, "ChackUp_moniterbaby.png", Layer, {712.23f, 531.13f}, 1, 1, 10, true},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.node, nullptr);
        SCOPED_TRACE(row.image ? row.image : "heart meter");
        // The heart meter has no image name of its own to compare; its picture is checked below
        // through getSprite().
        if (row.image) {
            EXPECT_EQ(static_cast<engine::Sprite*>(row.node)->getImageName(), row.image);
        }
        // The cast gives both arms of the conditional a common pointer type.
        EXPECT_EQ(row.node->getParent(),
                  row.parent == Body ? static_cast<engine::Node*>(c.characterBody) : &c);
        EXPECT_EQ(row.node->getPosition(), designPoint(row.at.x, row.at.y));
        EXPECT_FLOAT_EQ(row.node->getScaleX(), row.sx);
        EXPECT_FLOAT_EQ(row.node->getScaleY(), row.sy);
        EXPECT_EQ(row.node->getLocalZOrder(), row.z);
        EXPECT_EQ(row.node->isVisible(), row.visible);
    }
    EXPECT_EQ(c.heartMeter->getSprite()->getImageName(), "ChackUp_Heart.png");
    EXPECT_EQ(c.heartMeter->getMidpoint(), Vec2(0.f, 0.f));
    // The bar changes in y only and starts empty, at 0 percent.
    EXPECT_EQ(c.heartMeter->getBarChangeRate(), Vec2(0.f, 1.f));
    EXPECT_FLOAT_EQ(c.heartMeter->getPercentage(), 0.f);
    EXPECT_EQ(c.handHint->getAnchorPoint(), Vec2(0.1f, 0.4f));
    EXPECT_EQ(c.tapeBand->getAnchorPoint(), Vec2(1.f, 0.5f));
    EXPECT_FLOAT_EQ(c.tapeBand->getRotation(), 90.f);
    EXPECT_FLOAT_EQ(c.tapeCase->getRotation(), -90.f);
    EXPECT_EQ(c.bellyCream->getAnchorPoint(), Vec2(0.7f, 0.7f));
    // The monitor's two pictures are visible and at full scale in the table, so zero opacity is
    // what hides them at the start.
    EXPECT_EQ(c.monitorScreen->getOpacity(), 0);
    EXPECT_EQ(c.monitorBaby->getOpacity(), 0);
    EXPECT_EQ(c.bpCuff->getTag(), engine::Node::kNoTag);
    ASSERT_NE(c.settingPanel, nullptr);
    EXPECT_EQ(c.settingPanel->getLocalZOrder(), 100);

    // The thumbs, by step, at their homes on the table and in the trays.
    const char* thumbs[] = {"ChackUp_table.png",
                            "ChackUp_ThermometerThumb.png",
                            "Thumb.png",
                            "ChackUp_stethoscope_thumb.png",
                            "ChackUp_Bp.png",
                            "ChackUp_Tube_Thumb.png",
                            "ChackUp_Scanerthumb.png"};
    const Vec2 homes[] = {{547.99f, 391.94f}, {669.26f, 387.89f}, {769.62f, 368.92f}, {276.43f, 127.84f},
                          {553.02f, 136.35f}, {859.44f, 426.32f}, {792.64f, 137.81f}};
    ASSERT_EQ(c.thumbImageNames.size(), 7u);
    // Steps count from 1. toolThumbs and toolHomes are indexed by step, while thumbImageNames and
    // the two local arrays start at 0, hence i - 1: step 3 reads "Thumb.png" from index 2.
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        const engine::Sprite* t = c.toolThumbs[size_t(i)];
        EXPECT_EQ(c.thumbImageNames[size_t(i - 1)], thumbs[i - 1]);
        EXPECT_EQ(t->getImageName(), thumbs[i - 1]);
        EXPECT_EQ(c.toolHomes[size_t(i)], designPoint(homes[i - 1].x, homes[i - 1].y));
        EXPECT_EQ(t->getPosition(), c.toolHomes[size_t(i)]);
        EXPECT_EQ(t->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(t->getScaleX(), POSX());
    }
    EXPECT_EQ(c.currentStep, 1);
    EXPECT_EQ(c.activeTool, 0);
    EXPECT_FALSE(c.scanSoundOn);
}

TEST(CheckUpSetup, AmbienceDeparturesAndTheSqueeze) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    // The layer is squeezed in x and the background inside it stretched, which together give 0.85
    // * 1.25 = 1.0625 of the picture's width.
    EXPECT_FLOAT_EQ(c.getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(c.background->getScaleX(), 1.25f);
    EXPECT_EQ(c.background->getImageName(), "ChachUp_Bg.png");
    EXPECT_EQ(c.background->numberOfRunningActions(), 0u) << "no waves on the background";
    for (size_t i = 0; i < 5; ++i) {
        // Fish 4's pulse replaces its scale from the first frame on.
        if (i != 3) {
            EXPECT_FLOAT_EQ(c.fishes[i]->getScaleY(), 0.7f * POSY()) << i;
        }
        EXPECT_EQ(c.fishes[i]->getParent(), &c);
        EXPECT_EQ(c.fishes[i]->isFlippedX(), i == 4);
    }
    // Built in this order: background, the five fish, the overlay, the bubbles.
    const auto kids = c.getChildren();
    // Indices into the child list, where a lower one was added earlier. If the last fish, the
    // overlay or the bubbles are not found, the index stays 0 and one of the comparisons below
    // fails.
    size_t bg = 0, overlay = 0, bubbles = 0, lastFish = 0;
    for (size_t k = 0; k < kids.size(); ++k) {
        auto* s = dynamic_cast<engine::Sprite*>(kids[k]);
        if (kids[k] == c.background) bg = k;
        if (kids[k] == c.fishes[4]) lastFish = k;
        if (s && s->getImageName() == "bg_part.png") {
            overlay = k;
            EXPECT_FLOAT_EQ(s->getScaleX(), 1.25f);
            EXPECT_EQ(s->getPosition(), Vec2(512.f, 384.f));
        }
        // Takes the first particle system only: once bubbles is non-zero, later ones are passed
        // over.
        if (dynamic_cast<engine::ParticleSystem*>(kids[k]) && !bubbles) {
            bubbles = k;
            EXPECT_EQ(kids[k]->getPosition(), Vec2(512.f, -100.f));
        }
    }
    EXPECT_LT(bg, lastFish);
    EXPECT_LT(lastFish, overlay);
    EXPECT_LT(overlay, bubbles);
    EXPECT_LT(bubbles, size_t(std::find(kids.begin(), kids.end(), c.chair) - kids.begin()));
}

TEST(CheckUpSetup, IntroVoiceAfterStoppingEveryEffect) {
    CheckUpRig r;
    const auto& calls = r.g.audio().calls();
    // Both start at the list's size, meaning not found. The loop keeps the last match of each, so
    // the check is that the final stop of all effects comes directly before the voice; the other
    // order would silence it.
    size_t stop = calls.size(), voice = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].what == "stopAllEffects") stop = i;
        if (calls[i].file == "Checkupvocal.mp3") voice = i;
    }
    ASSERT_LT(voice, calls.size());
    EXPECT_EQ(stop + 1, voice);
}

// The fish draw first (four numbers), then the blink draws its bit.
TEST(CheckUpSetup, BlinkRhythmIsDrawnOnceAfterTheFish) {
    for (uint32_t bit : {0u, 1u}) {
        // The script has to be in place before the scene is built, as the numbers are drawn during
        // construction. The four zeros go to the fish and the fifth value to the blink.
        CheckUpRig r([bit](GameHarness& g) { g.random().script({0, 0, 0, 0, bit}); });
        SCOPED_TRACE(bit);
        // Seconds the eyes stay open before each blink. Bit 0 gives blinks at 1.5 and 1.5 + 2.7 =
        // 4.2 s, bit 1 at 2.5 and 2.5 + 3.7 = 6.2 s; the unchanged gap in both cycles shows that
        // the bit is not drawn again.
        const double closed = 1.5 + bit;
        const double t0 = r.g.time() - kFrame;
        for (int cycle = 0; cycle < 2; ++cycle) {
            const double start = closed + cycle * (closed + 1.2);
            // Stops one frame before the blink is due, so that the two ticks below straddle it.
            r.g.advance(t0 + start - kFrame - r.g.time());
            EXPECT_FALSE(r.cu->closedEyes->isVisible()) << cycle;
            r.g.tick(2);
            EXPECT_TRUE(r.cu->closedEyes->isVisible()) << cycle;
            r.g.advance(0.2);
            EXPECT_FALSE(r.cu->closedEyes->isVisible()) << cycle;
        }
    }
}

TEST(CheckUpSetup, ThumbsFadeInOneAfterAnotherThenTheFirstLightsWithTheHint) {
    CheckUpRig r;
    CheckUp_View& c = *r.cu;
    // A 0 here, like the -1 below, means not seen yet, so only the first time of each event is
    // kept.
    std::array<double, 8> dimmed{};
    double lit = -1, hint = -1;
    const double t0 = r.g.time() - kFrame;
    // 150 frames are 2.5 s, enough to pass the last event expected at 1.7 s.
    for (int f = 0; f < 150; ++f) {
        const double t = r.g.time() - t0;
        for (int i = 1; i <= 7; ++i)
            if (dimmed[size_t(i)] == 0 && c.toolThumbs[size_t(i)]->getOpacity() == 180) dimmed[size_t(i)] = t;
        if (lit < 0 && c.toolThumbs[1]->getOpacity() == 255) lit = t;
        if (hint < 0 && c.handHint->isVisible()) hint = t;
        // No tool can be picked up while its thumb still fades in.
        if (f == 30) {
            // Half a second in, thumb 1 has been dimmed since 0.3 s but is not lit before 1.7 s,
            // so the touch must be refused, and without the button sound checked below.
            r.g.touchDown(r.thumb(1));
            EXPECT_EQ(c.activeTool, 0);
            r.g.touchUp(r.thumb(1));
        }
        r.g.tick();
    }
    // Thumb 1 is dimmed at 0.3 s and thumb 7 at 1.5 s; the first thumb lights 0.2 s after that.
    // One frame of slack covers sampling once per frame.
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(dimmed[size_t(i)], 0.2 * i + 0.1, kFrame + 1e-6) << i;
    EXPECT_NEAR(lit, 1.7, kFrame + 1e-6);
    EXPECT_NEAR(hint, 1.7, kFrame + 1e-6);
    EXPECT_EQ(r.g.audio().countPlays("Button.mp3"), 0u);
    // Only the current step's thumb goes on to 255; the next one waits at 180.
    EXPECT_EQ(c.toolThumbs[2]->getOpacity(), 180);
    r.g.touchDown(r.thumb(1));
    EXPECT_EQ(c.activeTool, 1) << "lit, it takes the touch";
}

TEST(CheckUpSetup, BreathingRunsOnTheBody) {
    CheckUpRig r;
    // Both start beyond the expected range, so the first sampled frame replaces them.
    float low = 2.f, high = 0.f;
    for (int f = 0; f < 120; ++f) {
        r.g.tick();
        low = std::min(low, r.cu->characterBody->getScaleX());
        high = std::max(high, r.cu->characterBody->getScaleX());
    }
    EXPECT_NEAR(high, POSXY(), 1e-4);
    EXPECT_NEAR(low, POSXY() * 0.995f, 1e-4);
    // The glow spins from the start although it is still invisible.
    EXPECT_EQ(r.cu->targetGlow->numberOfRunningActions(), 1u) << "the glow spins";
}

}  // namespace
