/*
 * Checks the splash screen from launch to the title: how long it stays, that time in the
 * background does not count, that input cannot shorten it, and where its picture sits. Each case
 * builds its own GameHarness, whose clock starts at 0, so h.time() can be compared with 1.5 s
 * directly.
 */
#include "game/screens/splash_screen.hpp"

#include <gtest/gtest.h>

#include "game/screens/main_screen.hpp"
#include "tests/game/game_harness.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(SplashScreen, TitleFollowsAfterOneAndAHalfSeconds) {
    GameHarness h;
    h.tick();
    ASSERT_NE(h.layer<SplashScreen>(), nullptr);
    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Main_Screen>() != nullptr; }));
    EXPECT_NEAR(h.time(), 1.5, kFrame + 1e-6);
    // The tune started at launch plays on through the change.
    EXPECT_EQ(h.audio().countPlays("Bg_Music.mp3"), 1u);
    EXPECT_TRUE(h.audio().isBackgroundMusicPlaying());
}

TEST(SplashScreen, WaitsWhileTheGameIsInTheBackground) {
    GameHarness h;
    h.advance(0.5);
    h.background();
    // More than three times the whole wait, so a timer that kept running would have changed the
    // screen by now.
    h.advance(5.0);
    EXPECT_NE(h.layer<SplashScreen>(), nullptr);
    h.foreground();
    const double back = h.time();
    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Main_Screen>() != nullptr; }));
    EXPECT_NEAR(h.time() - back, 1.0, kFrame + 1e-6);  // the remaining second
}

TEST(SplashScreen, CannotBeSkipped) {
    GameHarness h;
    h.tick();
    h.tap(h.view(512, 384));
    h.backKey();
    h.tick();
    EXPECT_NE(h.layer<SplashScreen>(), nullptr);
    // The back key on this screen does not ask the host for the exit dialog, as it does on the
    // title.
    EXPECT_TRUE(h.hostCalls().empty());
    EXPECT_FALSE(h.log().contains("x=512.000000 y=384.000000"));
    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Main_Screen>() != nullptr; }));
    EXPECT_NEAR(h.time(), 1.5, kFrame + 1e-6);
}

TEST(SplashScreen, PictureIsCentredAtItsOwnSize) {
    const struct {
        engine::Size window;
        engine::Vec2 centre;
    } cases[] = {
        {{1024, 768}, {512, 384}},
        {{768, 1024}, {384, 512}},
        {{900, 900}, {512, 512}},
    };
    // Centres are in the layer's units, not the window's: a 900 by 900 window expects 512, 512,
    // half of 1024 rather than half of 900.
    for (const auto& c : cases) {
        GameHarness::Options o;
        o.window = c.window;
        GameHarness h(o);
        h.tick();
        auto* splash = h.layer<SplashScreen>();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->splashImage->getPosition(), c.centre);
        EXPECT_EQ(splash->splashImage->getScaleX(), 1.f);
        EXPECT_EQ(splash->splashImage->getScaleY(), 1.f);
        EXPECT_EQ(splash->splashImage->getContentSize(), engine::Size(1024, 768));
    }
}

}  // namespace
