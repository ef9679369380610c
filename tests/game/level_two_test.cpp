// Level 2 played whole, as a child would: the level selection, the
// hidden-object game with the care tools, the care activity to its end panel,
// and Level back to the level selection.
#include <gtest/gtest.h>

#include "care_rig.hpp"
#include "game/activities/hidden_object/minigame.hpp"

using engine::Vec2;

namespace {

// After the opening the game is driven by touch alone, at points read from the live nodes.
// References into a scene hold only until the next scene replaces it.
TEST(LevelTwo, FromTheLevelSelectionThroughBothActivitiesAndBack) {
    GameHarness g;
    // The later checks expect music and effects to play with both switches at 0.
    SoundOnOff = 0;
    MusicOnOff = 0;
    g.director().replaceScene(&Level_Screen::scene);
    g.advance(1.6);
    Level_Screen* levels = g.layer<Level_Screen>();
    ASSERT_NE(levels, nullptr);
    g.tap(g.viewOfBox(*levels->levelButtons[1]));
    EXPECT_EQ(LevelNo, 2);
    ASSERT_TRUE(g.tickUntil([&] { return !g.director().isTransitioning() && g.layer<Minigame>(); }, 120));

    // Four turns: pick the pointer up and rest its lens on the wanted box's spot.
    Minigame& game = *g.layer<Minigame>();
    ASSERT_EQ(game.turnCount, 4);
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(g.tickUntil([&] { return game.touchAllowed && game.pointer->isVisible(); }, 900));
        // The wanted spot is found by its tag each turn; -1 means none carries it, and the assert
        // stops before it is used as an index.
        int target = -1;
        for (int k = 0; k < 3; ++k)
            if (game.spots[size_t(k)]->getTag() == Minigame::kTargetStart) target = k;
        ASSERT_GE(target, 0);
        const Vec2 lens = game.spots[size_t(target)]->getPosition() + Vec2{-30.f * POSX(), 180.f * POSY()};
        g.touchDown(g.viewOf(game, game.pointer->getPosition() + Vec2{0.f, -60.f}));
        // The lens rests on the spot for five frames, one move and one tick each, before the
        // finger lifts.
        for (int i = 0; i < 5; ++i) {
            g.touchMove(g.viewOf(game, lens));
            g.tick();
        }
        g.touchUp(g.viewOf(game, lens));
        EXPECT_EQ(game.reaction, 1);
    }
    // Once this wait ends, game refers to the replaced scene and must not be used again.
    ASSERT_TRUE(g.tickUntil([&] { return g.layer<Care_View>() != nullptr; }, 300));
    EXPECT_FALSE(g.director().isTransitioning()) << "the care scene follows without a transition";

    // The care activity, each step by touch.
    Care_View& care = *g.layer<Care_View>();
    auto on = [&](const engine::Node& n) { return g.viewOfBox(n); };
    // Worked out afresh on each call, because the target glow may stand elsewhere for another
    // step.
    auto glow = [&] { return g.viewOf(care, care.targetGlow->getPosition()); };
    // A tick between press, move and release lets the activity see each in its own frame.
    auto carry = [&](const engine::Node& from) {
        g.touchDown(on(from));
        g.tick();
        g.touchMove(glow());
        g.tick();
        g.touchUp(glow());
    };
    auto untilStep = [&](int step) { return g.tickUntil([&] { return care.currentStep == step; }, 1800); };
    carry(*care.medicineThumb);
    ASSERT_TRUE(untilStep(2));
    carry(*care.headphonesThumb);
    EXPECT_EQ(g.audio().currentMusic(), "twinkle.mp3");
    ASSERT_TRUE(untilStep(3));
    // twinkle.mp3 belongs to the headphones step; the background music must be back by step 3.
    EXPECT_EQ(g.audio().currentMusic(), "Bg_Music.mp3");
    carry(*care.foodItems[3]);
    ASSERT_TRUE(untilStep(4));
    g.advance(0.5);
    g.tap(on(*care.bookThumb));
    g.advance(2.0);
    // Index 5 is the thumb that puts CareView_Tatto5.png on; spray thumb 4 below then colours it
    // (255, 82, 179).
    g.tap(on(*care.tattooThumbs[5]));
    g.advance(0.5);
    g.tap(on(*care.panelButton));
    g.advance(0.8);
    g.tap(on(*care.sprayThumbs[4]));
    g.advance(0.5);
    g.tap(on(*care.panelButton));
    EXPECT_EQ(care.currentStep, 6);
    // Waits for both the thanks and the open panel, in whichever order they come.
    ASSERT_TRUE(g.tickUntil(
        [&] { return g.audio().countPlays("thankyou.mp3") > 0 && care.settingPanel->isOpen; }, 120));
    EXPECT_EQ(care.tattoo->getImageName(), "CareView_Tatto5.png");
    EXPECT_EQ(care.tattoo->getColor(), (engine::Color3B{255, 82, 179}));

    // The end panel's Level item fades back to the level selection alone.
    g.advance(1.2);
    g.tap(on(*care.settingPanel->levelItem));
    ASSERT_TRUE(g.tickUntil(
        [&] { return !g.director().isTransitioning() && g.layer<Level_Screen>() != nullptr; }, 120));
    EXPECT_EQ(g.director().sceneStackDepth(), 1u);
    EXPECT_EQ(g.audio().currentMusic(), "Bg_Music.mp3");
    EXPECT_TRUE(g.audio().isBackgroundMusicPlaying());
    EXPECT_FALSE(g.log().contains("not built yet"));
}

}  // namespace
