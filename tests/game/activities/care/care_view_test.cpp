// The care scene as its set-up leaves it: every sprite in place, the squeeze,
// its own fish, the idle animations, the intro voice and the first hand hint.
#include <gtest/gtest.h>

#include <string>

#include "care_rig.hpp"

using engine::Vec2;

namespace {

// Compares the scene one frame after its set-up with a table of expected values. Positions are
// relative to the parent, so the `Body` rows count from the character's body at (172.99, 330.5)
// and not from the layer.
TEST(CareView, EverySpriteSitsWhereTheLayoutPutsIt) {
    CareRig rig;
    Care_View& c = *rig.care;
    // The extra width of a wide screen. Only the headphones and the book, at the right edge, move
    // by it.
    const float x = static_cast<float>(iphoneX);
    enum Parent { Layer, Body };
    struct Row {
        const char* name;
        engine::Sprite* sprite;
        const char* image;
        Parent parent;
        Vec2 position;
        float sx, sy;
        int z;
        bool visible;
    };
    // Unused sprites are put away in three ways, and the table keeps them apart: a cleared visible
    // flag (glow, hand, worn headphones), a scale of 0 with the flag still set (medicine, panel
    // button), and a place far above the scene (the choice panel at y 1600).
    const Row rows[] = {
        {"background", c.background, "Careview_BG.png", Layer, {512.f, 384.f}, 1.25f, 1.f, 0, true},
        {"chair", c.chair, "Chair2.png", Layer, {262.97f, 257.13f}, 1.f, 1.f, 0, true},
        {"characterHand",
         c.characterHand,
         "Character_Hand2.png",
         Body,
         {378.62f, 449.61f},
         1.f,
         1.f,
         0,
         true},
        {"clothes", c.clothes, "ChackUp_Clothuse.png", Body, {341.98f, 596.11f}, 1.f, 1.f, 0, false},
        {"frontHand", c.frontHand, "Character_front_hand.png", Body, {437.31f, 506.29f}, 1.f, 1.f, 0, true},
        {"backHair", c.backHair, "Character_back_hair.png", Body, {249.08f, 553.23f}, 1.f, 1.f, -1, true},
        {"closedEyes", c.closedEyes, "Character_eyeclose.png", Body, {359.49f, 639.56f}, 1.f, 1.f, 0, false},
        {"openLips", c.openLips, "Character_open_lips.png", Body, {369.87f, 594.65f}, 1.f, 1.f, 0, false},
        {"characterPart", c.characterPart, "char_part.png", Layer, {121.11f, 360.49f}, 1.f, 1.f, 0, true},
        {"careTable", c.careTable, "Careview_table.png", Layer, {764.6f, 69.47f}, 1.f, 1.f, 0, true},
        {"medicineThumb",
         c.medicineThumb,
         "CareView_medicinThumb.png",
         Layer,
         {671.37f, 170.32f},
         1.f,
         1.f,
         0,
         true},
        {"bowlBack", c.bowlBack, "CareView_Bowl_back.png", Layer, {808.53f, 161.32f}, 1.f, 1.f, 0, true},
        {"food 2", c.foodItems[2], "CareView_Food2.png", Layer, {771.08f, 188.23f}, 1.f, 1.f, 0, true},
        {"food 3", c.foodItems[3], "CareView_Food3.png", Layer, {853.93f, 192.28f}, 1.f, 1.f, 0, true},
        {"chopsticksBack",
         c.chopsticksBack,
         "CareView_chopstick_Back.png",
         Layer,
         {832.53f, 224.22f},
         1.f,
         1.f,
         0,
         true},
        {"food 1", c.foodItems[1], "CareView_Food1.png", Layer, {810.64f, 177.77f}, 1.f, 1.f, 0, true},
        {"chopsticksFront",
         c.chopsticksFront,
         "CareView_chopstick_Front.png",
         Layer,
         {826.04f, 217.74f},
         1.f,
         1.f,
         0,
         true},
        {"bowlFront", c.bowlFront, "CareView_Bowl_Front.png", Layer, {808.53f, 161.32f}, 1.f, 1.f, 5, true},
        {"headphonesThumb",
         c.headphonesThumb,
         "CareView_HadephoneThumb.png",
         Layer,
         {960.28f + x, 592.58f},
         1.f,
         1.f,
         0,
         true},
        {"bookThumb",
         c.bookThumb,
         "CareView_bookThumb.png",
         Layer,
         {953.31f + x, 348.01f},
         1.f,
         1.f,
         0,
         true},
        {"targetGlow", c.targetGlow, "hint.png", Layer, {228.44f, 546.61f}, 1.f, 1.f, 10, false},
        {"handHint", c.handHint, "indication.png", Layer, {0.f, 0.f}, 1.f, 1.f, 10, false},
        {"medicine", c.medicine, "CareView_medicin.png", Layer, {228.44f, 546.61f}, 0.f, 1.f, 15, true},
        {"eatingFood",
         c.eatingFood,
         "CareView_Food1_Anim1.png",
         Layer,
         {266.38f, 581.55f},
         1.f,
         1.f,
         20,
         false},
        {"headphonesWorn",
         c.headphonesWorn,
         "CareView_HadephoneUse.png",
         Layer,
         {313.23f, 418.37f},
         1.f,
         1.f,
         0,
         false},
        {"tattoo", c.tattoo, "CareView_Tatto1.png", Body, {472.99f, 445.74f}, 1.f, 1.f, 0, false},
        {"choicePanel", c.choicePanel, "CareView_panel.png", Layer, {512.f, 1600.f}, 1.f, 1.f, 10, true},
        {"panelButton", c.panelButton, "Close.png", Layer, {892.35f, 707.85f}, 0.f, 0.f, 10, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Fatal, so a missing sprite ends the test before it is dereferenced.
        ASSERT_NE(r.sprite, nullptr);
        EXPECT_EQ(r.sprite->getImageName(), r.image);
        EXPECT_EQ(r.sprite->getParent(),
                  r.parent == Layer ? static_cast<engine::Node*>(&c) : c.characterBody);
        EXPECT_NEAR(r.sprite->getPositionX(), r.position.x, 1e-3f);
        EXPECT_NEAR(r.sprite->getPositionY(), r.position.y, 1e-3f);
        EXPECT_FLOAT_EQ(r.sprite->getScaleX(), r.sx);
        EXPECT_FLOAT_EQ(r.sprite->getScaleY(), r.sy);
        EXPECT_EQ(r.sprite->getLocalZOrder(), r.z);
        EXPECT_EQ(r.sprite->isVisible(), r.visible);
    }
    EXPECT_EQ(c.handHint->getAnchorPoint(), Vec2(0.1f, 0.4f));
    EXPECT_EQ(c.panelButton->getTag(), 0);
    EXPECT_EQ(c.characterBody->getParent(), &c);
    EXPECT_EQ(c.characterBody->getPosition(), Vec2(172.99f, 330.5f));
    ASSERT_NE(c.settingPanel, nullptr);
    EXPECT_EQ(c.settingPanel->getLocalZOrder(), 100);
    // The squeeze narrows the whole layer to 85 percent, so a layer position is not a view
    // position; the rig converts each touch for that reason.
    EXPECT_FLOAT_EQ(c.getScaleX(), 0.85f);

    // Thumbs are numbered from 1 in arrays of six, so slot 0 is left out here as in `thumbsReady`.
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        // The columns stand at 186, 336, 486, 636 and 786. These are whole numbers a float holds
        // exactly, so the positions below can be compared without a tolerance.
        const float tx = 186.f + 150.f * float(i - 1);
        const std::string n = std::to_string(i);
        struct Thumb {
            engine::Sprite* sprite;
            std::string image;
            float y;
            Vec2 anchor;
        };
        for (const Thumb& t :
             {Thumb{c.tattooThumbs[size_t(i)], "CareView_TattoThumb" + n + ".png", 660.f, {0.3f, 1.f}},
              Thumb{c.sprayThumbs[size_t(i)], "CareView_SparyThumb" + n + ".png", 585.f, {0.3f, 0.4f}}}) {
            EXPECT_EQ(t.sprite->getImageName(), t.image);
            EXPECT_EQ(t.sprite->getPosition(), Vec2(tx, t.y));
            EXPECT_EQ(t.sprite->getAnchorPoint(), t.anchor);
            // Scale 0 keeps the thumbs out of sight until their page opens. `thumbsReady` relies
            // on the same convention and treats a thumb at scale 0 as not ready.
            EXPECT_FLOAT_EQ(t.sprite->getScaleX(), 0.f);
            EXPECT_EQ(t.sprite->getLocalZOrder(), 15);
        }
    }
}

TEST(CareView, IntroVoiceAfterTheOldEffectsStopAndTheFirstHintAtHalfASecond) {
    // An effect played before the scene is built gives the set-up something to stop.
    CareRig rig([](GameHarness& g) { g.audio().playEffect("wow.mp3"); });
    const auto& calls = rig.g.audio().calls();
    size_t voice = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].file == "carevocal.mp3") voice = i;
    // Index 0 also stands for "not found", so this one check covers a missing voice and keeps
    // `voice - 1` from wrapping around.
    ASSERT_GT(voice, 0u);
    EXPECT_EQ(calls[voice - 1].what, "stopAllEffects");
    EXPECT_EQ(rig.g.audio().countPlays("carevocal.mp3"), 1u);

    ASSERT_GE(rig.until([&] { return rig.care->handHint->isVisible(); }, 1.0), 0.0);
    // Counted from the scene's start and not from the call to `until`, since the constructor has
    // already run the first frame.
    EXPECT_NEAR(rig.sinceStart(), 0.5, CareRig::kFrame);
    EXPECT_FLOAT_EQ(rig.care->handHint->getRotation(), 90.f);

    // Picking the medicine up before then cancels the first hint.
    CareRig early;
    early.g.advance(0.25);
    early.pickMedicine();
    // 1.25 s after the start, well past the half second at which the cancelled hint would have
    // appeared.
    early.g.advance(1.0);
    EXPECT_FALSE(early.care->handHint->isVisible());
    // The finger never moved onto the target, so the lift is a let-go, and the hint follows 0.3 s
    // later as after any other undone pick-up.
    early.lift();
    EXPECT_NEAR(early.until([&] { return early.care->handHint->isVisible(); }, 1.0), 0.3, CareRig::kFrame);
}

// Sets the step by hand and calls the hint directly, without playing up to it. That keeps the
// cases short and starts each wobble at a known moment.
TEST(CareView, TheHandPointsAtEachStepsToolWithItsOwnWobble) {
    const float x = 100.f;
    struct Case {
        int step;
        float rotation;
        Vec2 at;
        // The hand moves out by `amplitude` in the first `leg` and reaches the opposite side in
        // the second. For step 3 that is 761.63, then 781.63 after one second and 741.63 after
        // two, so the second leg covers twice the distance.
        float amplitude, leg;
    };
    const Case cases[] = {
        {1, 90.f, {657.27f, 327.01f}, 10.f, 0.5f},
        {2, 0.f, {801.56f + x, 591.04f}, 10.f, 0.5f},
        {3, 90.f, {761.63f, 299.53f}, 20.f, 1.f},
        {4, 0.f, {805.61f + x, 359.92f}, 10.f, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        CareRig rig;
        Care_View& c = *rig.care;
        // Without this the scheduled first hint would fire at half a second and disturb the wobble
        // being measured.
        c.unschedule(&Care_View::HandIndication);
        c.currentStep = k.step;
        c.HandIndication();
        EXPECT_TRUE(c.handHint->isVisible());
        EXPECT_FLOAT_EQ(c.handHint->getRotation(), k.rotation);
        EXPECT_NEAR(c.handHint->getPositionX(), k.at.x, 1e-3f);
        EXPECT_NEAR(c.handHint->getPositionY(), k.at.y, 1e-3f);
        rig.g.advance(k.leg);
        EXPECT_NEAR(c.handHint->getPositionX(), k.at.x + k.amplitude, 1e-3f);
        rig.g.advance(k.leg);
        EXPECT_NEAR(c.handHint->getPositionX(), k.at.x - k.amplitude, 1e-3f);
    }
    // From step 5 on there is no tool to point at, and the call must leave the hand hidden.
    for (int step : {5, 6}) {
        CareRig rig;
        rig.care->unschedule(&Care_View::HandIndication);
        rig.care->currentStep = step;
        rig.care->HandIndication();
        EXPECT_FALSE(rig.care->handHint->isVisible()) << step;
    }
}

TEST(CareView, FishSwimTheCareTableWithTheirDrawsInOrderThenTheBlink) {
    // Fish 1, 2, 4 and 5 draw their swim times; then the blink its bit.
    CareRig rig([](GameHarness& g) { g.random().script({7, 13, 4, 9, 1}); });
    Care_View& c = *rig.care;
    // Nothing left over means the set-up took all five values. Together with the times below this
    // fixes the order: 7, 13 and 9 give fish 1, 2 and 5 their 17, 23 and 19 s (ten more each), and
    // 4 gives fish 4 its 24 s. Fish 3 draws nothing.
    EXPECT_EQ(rig.g.random().scriptedLeft(), 0u);
    struct Fish {
        bool flipped;
        Vec2 from, to;
        float seconds;
    };
    const Fish fish[] = {
        {true, {-150.f, 120.f}, {1250.f, 120.f}, 17.f},
        {false, {1200.f, 806.3453f}, {-150.f, 806.3453f}, 23.f},
        {false, {-150.f, 700.f}, {1250.f, 700.f}, 26.f},
        {false, {1200.f, 203.227356f}, {-150.f, 203.227356f}, 24.f},
        {false, {1200.f, 537.616211f}, {-150.f, 537.616211f}, 19.f},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(c.fishes[i]->getImageName(), "fish_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(c.fishes[i]->isFlippedX(), fish[i].flipped);
        // Fish 4's pulse takes its scale over from the first frame.
        if (i != 3) {
            EXPECT_FLOAT_EQ(c.fishes[i]->getScaleY(), 0.9f);
        }
    }
    // Two seconds in: each fish is that far along its line (the set-up frame
    // already moved them one step).
    rig.g.advance(2.0 - CareRig::kFrame);
    const double t = 2.0;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i + 1);
        // The share of the way covered. For fish 1 it is 1.999 / 17, about 0.1176, which puts it
        // at -150 + 1400 * 0.1176, roughly 14.6.
        const float f = static_cast<float>((t - 0.001) / fish[i].seconds);
        // The tolerance of 1.5 is about one frame of the fastest fish: 1400 points in 17 s is 1.37
        // points per frame.
        EXPECT_NEAR(c.fishes[i]->getPositionX(), fish[i].from.x + (fish[i].to.x - fish[i].from.x) * f, 1.5f);
        EXPECT_NEAR(c.fishes[i]->getPositionY(), fish[i].from.y, 1e-3);
    }
    // She breathes between 1 and 0.995 in half-second legs: two whole breaths.
    EXPECT_NEAR(c.characterBody->getScaleX(), 0.995f, 1e-4f);
    // The blink waits 1.5 s plus the drawn bit, shows for 0.2 s, every 3.7 s.
    rig.g.advance(0.5 - CareRig::kFrame);
    EXPECT_FALSE(c.closedEyes->isVisible());
    rig.g.tick();
    EXPECT_TRUE(c.closedEyes->isVisible()) << "at 2.5 s";
    EXPECT_NEAR(c.characterBody->getScaleX(), 1.f, 1e-4f);
    rig.g.advance(0.2);
    EXPECT_FALSE(c.closedEyes->isVisible());
    // The blink began at 2.5 s and 0.2 s have passed since; 3.5 s more complete the 3.7 s period,
    // at 6.2 s.
    rig.g.advance(3.5);
    EXPECT_TRUE(c.closedEyes->isVisible()) << "at 6.2 s";
}

}  // namespace
