/*
 * Drives the level selection through a GameHarness: taps and back-key presses go in, and the
 * current layer, the recorded sounds, the host calls and the global LevelNo are read back. The
 * fixture's tests share the screen set up in SetUp and move to moments counted from t0. The plain
 * tests start a new game per table row, because each row ends by leaving the screen. A scene
 * handed to the director is looked up only after time has advanced. LevelNo outlives a harness, so
 * tests that read it write it first.
 */
#include "game/screens/level_screen.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/scene/particle_system.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/globals.hpp"
#include "game/screens/main_screen.hpp"
#include "tests/game/game_harness.hpp"

namespace {

// One frame at 60 a second, taken throughout as the length of a harness tick.
constexpr double kFrame = 1.0 / 60.0;
// A change shows up on a frame boundary, so a measured time may be one frame off; the 1e-6 absorbs
// rounding.
constexpr double kTol = kFrame + 1e-6;

// A fresh game put straight on the level selection, its pictures at rest.
Level_Screen* openLevels(GameHarness& g) {
    g.director().replaceScene(&Level_Screen::scene);
    // The pictures are found at rest 1.5 s after set-up, so 1.6 s leaves some room for the frame
    // that changes the scene.
    g.advance(1.6);
    return g.layer<Level_Screen>();
}

// Starts straight on the level selection; t0 is the game time at its set-up.
class LevelTest : public testing::Test {
protected:
    void SetUp() override {
        // A global, so a value left by an earlier test in the same process would otherwise show up
        // here.
        LevelNo = 0;
        h.tick();
        h.director().replaceScene(&Level_Screen::scene);
        h.tick();
        levels = h.layer<Level_Screen>();
        ASSERT_NE(levels, nullptr);
        // The tick that set up the screen has already moved the clock on by one frame, so the
        // set-up itself lies that frame earlier.
        t0 = h.time() - kFrame;
    }
    // Takes a moment, not a duration: at(0.4) followed by at(1.5) advances about 1.1 s. Ticks
    // spent in between are allowed for, but moments must come in rising order.
    void at(double seconds) { h.advance(t0 + seconds - h.time()); }

    GameHarness h;
    Level_Screen* levels = nullptr;
    double t0 = 0;
};

TEST_F(LevelTest, PicturesDropFromTheirStartToTheirRestPoints) {
    const struct {
        engine::Vec2 start, rest;
    } rows[] = {
        {{230.38f, 1200.f}, {230.38f, 418.86f}},
        {{814.53f, 1200.f}, {814.53f, 418.86f}},
        {{512.97f, -300.f}, {512.97f, 143.32f}},
    };
    // Exact equality, since no picture has begun to move after 0.4 s.
    at(0.4);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(levels->levelButtons[i]->getPosition(), rows[i].start) << i;
    at(1.5);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(levels->levelButtons[i]->getPositionX(), rows[i].rest.x, 1e-3) << i;
        EXPECT_NEAR(levels->levelButtons[i]->getPositionY(), rows[i].rest.y, 1e-3) << i;
    }
    // Home, and the wide-screen squeeze of the layer with the picture stretched back.
    EXPECT_EQ(levels->homeButton->getPosition(), engine::Vec2(69.f - 100.f - 20.f, 700.f));
    // Scales multiply down the tree: the bubbles hang on the background, so their own 0.75 comes
    // on top of its 1.25, giving 0.9375 before the layer's squeeze.
    EXPECT_FLOAT_EQ(levels->getScaleX(), 0.75f);
    EXPECT_FLOAT_EQ(levels->background->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(levels->bubbles->getScaleX(), 0.75f);
    EXPECT_EQ(levels->bubbles->getParent(), levels->background);
}

TEST(LevelScreen, LevelsLeadToTheirActivityAndSetLevelNoFirst) {
    struct Case {
        size_t button;
        int levelNoBefore, levelNoAfter;
        int turns;  // 0: the colouring book
    };
    // Each case starts with the other level's number, so a late write would show
    // in the hidden-object game's turn count.
    const Case cases[] = {{0, 2, 1, 7}, {1, 1, 2, 4}, {2, 2, 2, 0}};
    // Row one taps picture 0 with LevelNo at 2 and expects 1 and a game of 7 turns. The last row
    // expects LevelNo to stay at 2, as the colouring book does not change it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        GameHarness g;
        auto* screen = openLevels(g);
        ASSERT_NE(screen, nullptr);
        LevelNo = c.levelNoBefore;
        // Read before the tap, so the sparkles are compared with the place where the picture was
        // touched.
        const engine::Vec2 at = screen->levelButtons[c.button]->getPosition();
        g.tap(g.viewOfBox(*screen->levelButtons[c.button]));
        EXPECT_EQ(LevelNo, c.levelNoAfter);
        EXPECT_EQ(g.audio().countPlays("Button_Effect.mp3"), 1u);
        bool sparkles = false;
        // The sparkles are told from other children by type, position and z-order together.
        for (auto* child : screen->getChildren())
            if (auto* p = dynamic_cast<engine::ParticleSystem*>(child))
                sparkles = sparkles || (p->getPosition() == at && p->getLocalZOrder() == 100);
        EXPECT_TRUE(sparkles);

        // The director may be at rest before the change has begun, so the level layer must be gone
        // as well.
        ASSERT_TRUE(
            g.tickUntil([&] { return !g.director().isTransitioning() && !g.layer<Level_Screen>(); }, 120));
        if (c.turns == 0) {
            EXPECT_NE(g.layer<Playarea>(), nullptr);
        } else {
            auto* game = g.layer<Minigame>();
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->turnCount, c.turns);
        }
    }
}

// Two fingers landing in one frame: the director keeps the first change and
// refuses the second, so LevelNo must stay with the scene that was built.
TEST(LevelScreen, SecondTapInTheSameFrameLeavesLevelNoWithTheFirstChoice) {
    struct Case {
        const char* name;
        int first, second;  // 0..2 a picture, -1 Home
        int levelNo;        // afterwards; starts at 0
        int turns;          // of the hidden-object game, 0: back on the title
    };
    const Case cases[] = {
        {"level 1 then level 2", 0, 1, 1, 7},
        {"level 2 then level 1", 1, 0, 2, 4},
        {"home then level 2", -1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness g;
        LevelNo = 0;
        auto* screen = openLevels(g);
        ASSERT_NE(screen, nullptr);
        // The sign is tested before the cast, because -1 turned into a size_t would index far
        // outside the array.
        auto target = [&](int i) -> engine::Sprite& {
            return i < 0 ? *screen->homeButton : *screen->levelButtons[static_cast<size_t>(i)];
        };
        // No tick separates the two taps, so they fall in one frame; the last argument tells the
        // fingers apart.
        g.tap(g.viewOfBox(target(c.first)), 0);
        g.tap(g.viewOfBox(target(c.second)), 1);
        EXPECT_EQ(LevelNo, c.levelNo);
        ASSERT_TRUE(
            g.tickUntil([&] { return !g.director().isTransitioning() && !g.layer<Level_Screen>(); }, 120));
        if (c.turns == 0) {
            EXPECT_NE(g.layer<Main_Screen>(), nullptr);
        } else {
            auto* game = g.layer<Minigame>();
            ASSERT_NE(game, nullptr);
            EXPECT_EQ(game->turnCount, c.turns);
        }
        // Checked again after the change, so that a write made while the new scene is built would
        // show too.
        EXPECT_EQ(LevelNo, c.levelNo);
    }
}

TEST_F(LevelTest, PictureStillDroppingInIsAlreadySelected) {
    at(0.7);
    auto* button = levels->levelButtons[1];
    ASSERT_GT(button->getPositionY(), 418.86f + 100.f);  // far from its rest point
    // viewOfBox works from the box where it is now, so the tap meets the picture in mid-drop.
    h.tap(h.viewOfBox(*button));
    EXPECT_EQ(LevelNo, 2);
    EXPECT_EQ(h.audio().countPlays("Button_Effect.mp3"), 1u);
}

TEST_F(LevelTest, TapOutsideEveryPictureDoesNothing) {
    at(1.6);
    // Drops the sounds logged since launch; otherwise the check for an empty list would fail.
    h.audio().clear();
    h.tap(h.viewOf(*levels, {512.f, 600.f}));
    // Longer than the one-second fade of Home, so a change set off by this tap would be over by
    // now.
    h.advance(1.2);
    EXPECT_TRUE(h.audio().calls().empty());
    EXPECT_EQ(LevelNo, 0);
    EXPECT_EQ(h.layer<Level_Screen>(), levels);
    char line[64];
    std::snprintf(line, sizeof line, "x=%f y=%f", levels->touchPoint.x, levels->touchPoint.y);
    EXPECT_TRUE(h.log().contains(line));
}

TEST(LevelScreen, HomeFadesForASecondWhileTheBackKeyLeavesAtOnce) {
    struct Case {
        bool home;
        double arrival;
    };
    for (const Case c : {Case{true, 1.0}, Case{false, 0.0}}) {
        SCOPED_TRACE(c.home ? "home" : "back key");
        GameHarness g;
        auto* screen = openLevels(g);
        ASSERT_NE(screen, nullptr);
        g.audio().clear();
        const double from = g.time();
        if (c.home) {
            g.tap(g.viewOfBox(*screen->homeButton));
            EXPECT_EQ(g.audio().plays("Button_Effect.mp3").size(), 1u);
        } else {
            g.backKey();
            g.backKey();  // the second press no longer reaches the layer
            ASSERT_GE(g.audio().calls().size(), 2u);
            // Running effects are silenced first, then the key's own sound plays. One Button.mp3
            // for two presses shows that the second had no effect.
            EXPECT_EQ(g.audio().calls()[0].what, "stopAllEffects");
            EXPECT_EQ(g.audio().countPlays("Button.mp3"), 1u);
        }
        ASSERT_TRUE(
            g.tickUntil([&] { return g.layer<Main_Screen>() && !g.director().isTransitioning(); }, 120));
        // Allows two frames in all: even the back key, with an expected 0.0 s, needs ticks before
        // the title is the current layer.
        EXPECT_NEAR(g.time() - from, c.arrival, kTol + kFrame);
    }
}

TEST_F(LevelTest, EachVisitAsksForAnAdvertisement) {
    EXPECT_EQ(h.hostCallCount("showFullAd"), 1u);
    h.backKey();
    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Main_Screen>() != nullptr; }));
    // Still one, so arriving at the title asks for no advertisement; only the second visit below
    // raises the count.
    EXPECT_EQ(h.hostCallCount("showFullAd"), 1u);
    h.director().replaceScene(&Level_Screen::scene);
    h.tick();
    EXPECT_EQ(h.hostCallCount("showFullAd"), 2u);
}

TEST_F(LevelTest, EveryTwoSecondsARandomPictureJumpsAndFlips) {
    h.random().script({2, 5});  // picture 3, then 5 mod 3 = picture 3 again
    at(2.2);
    auto* third = levels->levelButtons[2];
    EXPECT_NEAR(third->getPositionY(), 143.32f + 30.f, 0.5f);  // top of the first hop
    EXPECT_NEAR(third->getScaleX(), 0.f, 0.1f);                // halfway through the flip
    EXPECT_NEAR(levels->levelButtons[0]->getPositionY(), 418.86f, 1e-3);
    at(2.4);
    EXPECT_NEAR(third->getScaleX(), -1.f, 0.1f);
    at(3.0);
    EXPECT_NEAR(third->getPositionY(), 143.32f, 1e-3);
    EXPECT_NEAR(third->getScaleX(), 1.f, 1e-3);
    // Two seconds after the top of the first hop at 2.2 s, so the second jump is caught at the
    // same point.
    at(4.2);
    EXPECT_NEAR(third->getPositionY(), 143.32f + 30.f, 0.5f);
    // Both scripted numbers are used up, one for each jump.
    EXPECT_EQ(h.random().scriptedLeft(), 0u);
}

}  // namespace
