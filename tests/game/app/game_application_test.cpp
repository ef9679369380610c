/*
 * Checks what the launch sets up and how the application deals with the world around it: the
 * music, the design frame chosen from the window, going to the background and back, and calls to
 * the host's services. The harness launches the game while it is being constructed, so options
 * such as the window must be filled in first, and a test that wants no launch says so there.
 */
#include "game/app/game_application.hpp"

#include <gtest/gtest.h>

#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/app/m_helper.hpp"
#include "game/screens/splash_screen.hpp"
#include "tests/game/game_harness.hpp"

namespace {

// No frame has run when the calls are read, which proves that the music comes from the launch and
// not from a screen. The splash appears only with the first tick.
TEST(GameApplication, MusicStartsLoopedAtFourTenthsBeforeAnyScreen) {
    GameHarness h;
    const auto& calls = h.audio().calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "playBackgroundMusic");
    EXPECT_EQ(calls[0].file, "Bg_Music.mp3");
    EXPECT_TRUE(calls[0].loop);
    EXPECT_EQ(calls[1].what, "setBackgroundMusicVolume");
    EXPECT_FLOAT_EQ(calls[1].volume, 0.4f);
    EXPECT_EQ(h.director().frameCount(), 0u);
    EXPECT_TRUE(h.audio().isBackgroundMusicPlaying());

    h.tick();
    EXPECT_NE(h.layer<SplashScreen>(), nullptr);
    EXPECT_FALSE(h.director().isDisplayStats());
    EXPECT_DOUBLE_EQ(h.director().getAnimationInterval(), 1.0 / 60.0);
    EXPECT_TRUE(isIphone5);
    EXPECT_EQ(iphoneX, 100);
}

TEST(GameApplication, DesignFrameFollowsTheWindowShape) {
    struct Case {
        engine::Size window, design;
        float layoutScaleX, layoutScaleY;
    };
    // Wider than high gives 1024x768, higher than wide 768x1024, and a square 1024x1024. The
    // window is stretched to fit, so 1920x1080 still gets the 4:3 frame. In the square case X is
    // 1024 / 768, about 1.333, while POSX() stays 1.
    const Case cases[] = {
        {{1024, 768}, {1024, 768}, 1.f, 1.f},
        {{1920, 1080}, {1024, 768}, 1.f, 1.f},
        {{768, 1024}, {768, 1024}, 1.f, 1.f},
        {{600, 800}, {768, 1024}, 1.f, 1.f},
        // Square: the class-held copy takes the portrait divisor for X.
        {{1000, 1000}, {1024, 1024}, 1024.f / 768.f, 1.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        GameHarness::Options o;
        o.window = c.window;
        GameHarness h(o);
        EXPECT_EQ(h.director().getWinSize(), c.design);
        EXPECT_FLOAT_EQ(POSX(), 1.f);
        EXPECT_FLOAT_EQ(POSY(), 1.f);
        EXPECT_FLOAT_EQ(POSXY(), 1.f);
        const LayoutScales l = readLayoutScales();
        EXPECT_EQ(l.winSize, c.design);
        EXPECT_FLOAT_EQ(l.layoutScaleX, c.layoutScaleX);
        EXPECT_FLOAT_EQ(l.layoutScaleY, c.layoutScaleY);
        // Exact fit: the window's far corner is the design frame's top right.
        const engine::Vec2 corner = h.director().convertToGL({c.window.width, 0});
        EXPECT_NEAR(corner.x, c.design.width, 1e-3);
        EXPECT_NEAR(corner.y, c.design.height, 1e-3);
    }
}

TEST(GameApplication, BackgroundHoldsFramesAndSoundForegroundResumes) {
    GameHarness h;
    h.tick(10);
    // Differs from the 0.4 set at launch, so a return to the foreground that set the volume anew
    // would be noticed.
    h.audio().setBackgroundMusicVolume(0.f);  // as the music switch leaves it
    h.background();
    EXPECT_FALSE(h.director().isAnimating());
    EXPECT_TRUE(h.audio().musicPaused());
    EXPECT_TRUE(h.audio().effectsPaused());
    const double heldAt = h.time();
    h.tick(30);
    // Ticks made while the director is stopped do not move the game's time.
    EXPECT_DOUBLE_EQ(h.time(), heldAt);

    h.foreground();
    EXPECT_TRUE(h.director().isAnimating());
    EXPECT_FALSE(h.audio().musicPaused());
    EXPECT_FALSE(h.audio().effectsPaused());
    EXPECT_FLOAT_EQ(h.audio().getBackgroundMusicVolume(), 0.f);
    h.tick();
    EXPECT_NEAR(h.time(), heldAt + 1.0 / 60.0, 1e-9);  // no catching up
}

TEST(GameApplication, ServicesReachTheHostByName) {
    struct Case {
        void (*call)();
        const char* name;
    };
    const Case cases[] = {
        {&GameApplication::ShowFullAd, "showFullAd"},
        {&GameApplication::MoreApps, "moreApps"},
        {&GameApplication::ExitPopUp, "showExitDialog"},
        {&GameApplication::ShowShareDailog, "ShowShareDailog"},
        {&mHelper::showFullScreenAd, "showFullAd"},
        {&mHelper::MoreApps, "moreApps"},
        {&mHelper::shareImage, "ShowShareDailog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness::Options o;
        // Without a launch, the host's record holds nothing but the call made below and can be
        // compared whole.
        o.launch = false;
        GameHarness h(o);
        int served = 0;
        h.context().host().registerService(c.name, [&] { ++served; });
        c.call();
        EXPECT_EQ(served, 1);
        EXPECT_EQ(h.hostCalls(), std::vector<std::string>{c.name});

        // A host without the service: the call is skipped and the game goes on.
        h.context().host().unregisterService(c.name);
        // The game's side stays callable with nobody to serve it; the count stays at 1 from the
        // first call.
        c.call();
        EXPECT_EQ(served, 1);
    }
}

}  // namespace
