// Levels 1 and 2 played whole from the level selection, as a child would:
// the hidden-object game, then the check-up with its baby scan (level 1) or
// the care activity (level 2) to the end panel, and Level back.
#include <gtest/gtest.h>

#include "engine/core/scheduler.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/kit/setting_pannel.hpp"
#include "game/screens/level_screen.hpp"
#include "tests/game/activities/care/care_rig.hpp"
#include "tests/game/activities/checkup/checkup_rig.hpp"

namespace {

using engine::Vec2;

// A fresh game on the level selection, its pictures at rest, sound and music
// on; the level picture `index` tapped, and the hidden-object game it leads to
// once its fade is over.
Minigame* chooseLevel(GameHarness& g, size_t index) {
    SoundOnOff = 0;
    MusicOnOff = 0;
    g.director().replaceScene(&Level_Screen::scene);
    g.advance(1.6);
    Level_Screen* levels = g.layer<Level_Screen>();
    EXPECT_NE(levels, nullptr);
    if (!levels) return nullptr;
    g.tap(g.viewOfBox(*levels->levelButtons[index]));
    EXPECT_TRUE(g.tickUntil([&] { return !g.director().isTransitioning() && g.layer<Minigame>(); }, 120));
    Minigame* game = g.layer<Minigame>();
    EXPECT_NE(game, nullptr);
    return game;
}

// The timers a level selection has of its own, a frame after it started.
size_t freshLevelSelectionTimers() {
    GameHarness fresh;
    fresh.director().replaceScene(&Level_Screen::scene);
    fresh.tick(2);
    return fresh.context().scheduler().timerCount();
}

// One turn of the hidden-object game: wait for the pointer, then hold its
// tested point on the wanted spot for five moves.
void findTheWantedTool(GameHarness& g, Minigame& m) {
    ASSERT_TRUE(g.tickUntil([&] { return m.touchAllowed && m.pointer->isVisible(); }, 900));
    int slot = -1;
    for (int k = 0; k < 3; ++k)
        if (m.spots[size_t(k)]->getTag() == Minigame::kTargetStart) slot = k;
    ASSERT_GE(slot, 0);
    const Vec2 grip = g.viewOf(m, m.pointer->getPosition() + Vec2{0.f, -60.f * POSY()});
    const Vec2 over =
        g.viewOf(m, m.spots[size_t(slot)]->getPosition() + Vec2{-30.f * POSX(), 180.f * POSY()});
    g.touchDown(grip);
    for (int i = 0; i < 5; ++i) {
        g.touchMove(over);
        g.tick();
    }
    g.touchUp(over);
    EXPECT_EQ(m.reaction, 1) << "a find";
}

// Every turn of the hidden-object game, each one found.
void playEveryTurn(GameHarness& g, Minigame& m) {
    for (int turn = 1; turn <= m.turnCount; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_NO_FATAL_FAILURE(findTheWantedTool(g, m));
    }
}

// Drags the scan's current tool from its thumb onto the target.
void babyStep(GameHarness& g, Baby_View& b, int step) {
    ASSERT_TRUE(g.tickUntil([&] {
        const engine::Sprite* t = b.toolThumbs[size_t(step)];
        return b.currentStep == step && t->getOpacity() == 255 && t->numberOfRunningActions() == 0;
    }));
    const Vec2 from = g.viewOf(b, b.toolThumbs[size_t(step)]->getPosition());
    const Vec2 to = g.viewOf(b, b.targetGlow->getPosition());
    g.touchDown(from);
    for (int i = 1; i <= 12 && b.activeTool == step; ++i) {
        g.tick();
        g.touchMove(from + (to - from) * (float(i) / 12.f));
    }
    EXPECT_EQ(b.activeTool, 0) << "dropped";
    g.touchUp(to);
}

TEST(LevelPlayed, OneFromTheLevelSelectionToTheEndPanelAndBack) {
    GameHarness g;
    LevelNo = 0;
    Minigame* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(game = chooseLevel(g, 0));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(LevelNo, 1);
    EXPECT_EQ(game->turnCount, 7);

    bool gameGone = false, checkUpGone = false, scanGone = false;
    game->addChild(std::make_unique<GoneFlag>(gameGone));
    ASSERT_NO_FATAL_FAILURE(playEveryTurn(g, *game));
    // The last find replaces the game with the check-up, without a fade.
    ASSERT_TRUE(g.tickUntil([&] { return g.layer<CheckUp_View>() != nullptr; }, 300));
    EXPECT_FALSE(g.director().isTransitioning());
    EXPECT_TRUE(gameGone);
    EXPECT_EQ(g.director().sceneStackDepth(), 1u);

    CheckUpPlay checkUp(g, g.layer<CheckUp_View>());
    checkUp.cu->addChild(std::make_unique<GoneFlag>(checkUpGone));
    checkUp.playTo(CheckUp_View::kAllDone);
    for (int step = 1; step <= CheckUp_View::kLastStep; ++step)
        EXPECT_EQ(checkUp.cu->toolThumbs[size_t(step)]->getOpacity(), step == 7 ? 255 : 150) << step;
    EXPECT_TRUE(checkUp.cu->clothes->isVisible());
    EXPECT_EQ(checkUp.cu->monitorBaby->getOpacity(), 255);

    // The scan is pushed over the check-up with a fade.
    g.tick();
    EXPECT_TRUE(g.director().isTransitioning());
    Baby_View* scan = g.layer<Baby_View>();
    ASSERT_NE(scan, nullptr);
    scan->addChild(std::make_unique<GoneFlag>(scanGone));
    EXPECT_EQ(g.director().sceneStackDepth(), 2u);
    ASSERT_TRUE(g.tickUntil([&] { return !g.director().isTransitioning(); }));
    babyStep(g, *scan, 1);
    babyStep(g, *scan, 2);
    ASSERT_TRUE(g.tickUntil([&] { return g.layer<CheckUp_View>() == checkUp.cu; }, 900));
    EXPECT_TRUE(scanGone);
    EXPECT_FALSE(loopPlaying(g.audio(), "applying_mask.mp3"));

    // The end panel: thanks, the row out, the Level item pulsing.
    ASSERT_TRUE(g.tickUntil([&] { return g.log().contains("Com......"); }, 120));
    SettingPannel& panel = *checkUp.cu->settingPanel;
    EXPECT_EQ(panel.isOpen, 1);
    g.advance(1.1);
    EXPECT_TRUE(panel.levelItem->isVisible());
    EXPECT_GT(panel.levelItem->numberOfRunningActions(), 0u);
    g.tap(g.viewOfBox(*panel.levelItem), 1);
    g.tick();
    ASSERT_TRUE(g.tickUntil([&] { return !g.director().isTransitioning(); }, 120));
    g.tick();

    EXPECT_NE(g.layer<Level_Screen>(), nullptr);
    EXPECT_EQ(g.director().sceneStackDepth(), 1u);
    EXPECT_TRUE(checkUpGone);
    // Nothing of the old scenes is left scheduled: the timers are those of a
    // level selection of its own.
    EXPECT_EQ(g.context().scheduler().timerCount(), freshLevelSelectionTimers());
    for (const char* sound : {"applying_mask.mp3", "heartbeat speeding.mp3"})
        EXPECT_FALSE(loopPlaying(g.audio(), sound)) << sound;
}

TEST(LevelPlayed, TwoFromTheLevelSelectionThroughBothActivitiesAndBack) {
    GameHarness g;
    Minigame* game = nullptr;
    ASSERT_NO_FATAL_FAILURE(game = chooseLevel(g, 1));
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(LevelNo, 2);
    ASSERT_EQ(game->turnCount, 4);
    ASSERT_NO_FATAL_FAILURE(playEveryTurn(g, *game));
    ASSERT_TRUE(g.tickUntil([&] { return g.layer<Care_View>() != nullptr; }, 300));
    EXPECT_FALSE(g.director().isTransitioning()) << "the care scene follows without a transition";

    // The care activity, each step by touch.
    Care_View& care = *g.layer<Care_View>();
    auto on = [&](const engine::Node& n) { return g.viewOfBox(n); };
    auto glow = [&] { return g.viewOf(care, care.targetGlow->getPosition()); };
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
    EXPECT_EQ(g.audio().currentMusic(), "Bg_Music.mp3");
    carry(*care.foodItems[3]);
    ASSERT_TRUE(untilStep(4));
    g.advance(0.5);
    g.tap(on(*care.bookThumb));
    g.advance(2.0);
    g.tap(on(*care.tattooThumbs[5]));
    g.advance(0.5);
    g.tap(on(*care.panelButton));
    g.advance(0.8);
    g.tap(on(*care.sprayThumbs[4]));
    g.advance(0.5);
    g.tap(on(*care.panelButton));
    EXPECT_EQ(care.currentStep, 6);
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
