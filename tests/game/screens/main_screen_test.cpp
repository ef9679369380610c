#include "game/screens/main_screen.hpp"

#include <gtest/gtest.h>

#include "game/screens/level_screen.hpp"
#include "game/screens/splash_screen.hpp"
#include "tests/game/game_harness.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kTol = kFrame + 1e-6;

// Boots to the title screen; t0 is the game time at its set-up.
class TitleTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.tickUntil([&] { return h.layer<Main_Screen>() != nullptr; }));
        title = h.layer<Main_Screen>();
        t0 = h.time() - kFrame;
    }
    // Runs until `seconds` after the title's set-up.
    void at(double seconds) { h.advance(t0 + seconds - h.time()); }
    bool onTitle() { return h.layer<Main_Screen>() != nullptr; }
    std::vector<double> playTimes(const std::string& file) {
        std::vector<double> t;
        for (const auto& c : h.audio().plays(file)) t.push_back(c.time - t0);
        return t;
    }

    GameHarness h;
    Main_Screen* title = nullptr;
    double t0 = 0;
};

// The whole road a player takes to the levels, with what they hear and what
// the host is asked for, and when.
TEST(TitleRoad, SplashThenTitleThenPlayLeadsToTheLevelSelection) {
    GameHarness h;
    std::vector<double> adTimes;
    h.context().host().registerService("showFullAd", [&] { adTimes.push_back(h.time()); });
    ASSERT_EQ(h.audio().plays("Bg_Music.mp3").size(), 1u);
    EXPECT_EQ(h.audio().plays("Bg_Music.mp3")[0].time, 0.0);

    h.tick();
    EXPECT_NE(h.layer<SplashScreen>(), nullptr);
    EXPECT_EQ(h.audio().countPlays("Title.mp3"), 0u);

    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Main_Screen>() != nullptr; }));
    EXPECT_NEAR(h.time(), 1.5, kTol);
    ASSERT_EQ(h.audio().countPlays("Title.mp3"), 1u);
    EXPECT_NEAR(h.audio().plays("Title.mp3")[0].time, 1.5, kTol);

    h.advance(1.5);  // Play has popped in
    auto* title = h.layer<Main_Screen>();
    const double tapAt = h.time();
    h.tap(h.viewOfBox(*title->playButton));
    ASSERT_EQ(h.audio().countPlays("Button_Effect.mp3"), 1u);
    EXPECT_NEAR(h.audio().plays("Button_Effect.mp3")[0].time, tapAt, 1e-9);

    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Level_Screen>() != nullptr; }));
    EXPECT_NEAR(h.time() - tapAt, 0.6, kTol);
    EXPECT_FALSE(h.director().isTransitioning());
    ASSERT_EQ(adTimes.size(), 1u);
    EXPECT_NEAR(adTimes[0] - tapAt, 0.6, kTol);
    EXPECT_EQ(h.hostCalls(), std::vector<std::string>{"showFullAd"});
    EXPECT_EQ(h.audio().countPlays("Bg_Music.mp3"), 1u);
}

TEST_F(TitleTest, PlayIgnoresTapsDuringItsPopIn) {
    for (double t : {0.5, 1.0, 1.3}) {
        at(t);
        h.tap(h.viewOfBox(*title->playButton));
    }
    EXPECT_EQ(h.audio().countPlays("Button_Effect.mp3"), 0u);
    at(1.45);
    h.tap(h.viewOfBox(*title->playButton));
    EXPECT_EQ(h.audio().countPlays("Button_Effect.mp3"), 1u);
}

TEST_F(TitleTest, SecondPlayTapRestartsTheFlipAndLeavesOnce) {
    int ads = 0;
    h.context().host().registerService("showFullAd", [&] { ++ads; });
    at(1.5);
    h.tap(h.viewOfBox(*title->playButton));
    // 0.3 s later, less one frame: on the very frame the flip passes scale 0
    // the button's box is empty and a finger cannot hit it.
    h.advance(0.3 - kFrame);
    const double secondTap = h.time();
    h.tap(h.viewOfBox(*title->playButton));
    EXPECT_EQ(h.audio().countPlays("Button_Effect.mp3"), 2u);

    h.advance(0.5);
    EXPECT_TRUE(onTitle());  // the first tap's 0.6 s have passed: it was cut off
    ASSERT_TRUE(h.tickUntil([&] { return h.layer<Level_Screen>() != nullptr; }));
    EXPECT_NEAR(h.time() - secondTap, 0.6, kTol);
    h.advance(1.0);
    EXPECT_EQ(ads, 1);
}

TEST_F(TitleTest, MoreAsksTheHostForEachAcceptedTap) {
    std::vector<double> asked;
    h.context().host().registerService("moreApps", [&] { asked.push_back(h.time() - t0); });
    at(1.6);  // still on its way in
    h.tap(h.viewOfBox(*title->moreButton));
    EXPECT_EQ(h.audio().countPlays("Button.mp3"), 0u);

    at(1.8);
    h.tap(h.viewOfBox(*title->moreButton));
    EXPECT_TRUE(h.log().contains("Title_Part3->setPosition(ccp(POSX*713.20,POSY*168.78));"));
    at(1.9);  // mid-jump: ignored
    h.tap(h.viewOfBox(*title->moreButton));
    at(2.7);
    h.tap(h.viewOfBox(*title->moreButton));
    at(3.5);

    EXPECT_EQ(playTimes("Button.mp3").size(), 2u);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NEAR(asked[0], 2.0, kTol);
    EXPECT_NEAR(asked[1], 2.9, kTol);
    EXPECT_TRUE(onTitle());
}

// Where boxes overlap, Play answers before More, and both before the panel.
TEST(TitleRules, OverlappingBoxesAnswerInRuleOrder) {
    struct Case {
        const char* name;
        bool tapPlay;       // else tap More
        bool moreOverPlay;  // move More onto Play's centre
        const char* sound;
    };
    const Case cases[] = {
        {"play over the panel", true, false, "Button_Effect.mp3"},
        {"more over the panel", false, false, "Button.mp3"},
        {"play over more and the panel", true, true, "Button_Effect.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness g;
        ASSERT_TRUE(g.tickUntil([&] { return g.layer<Main_Screen>() != nullptr; }));
        auto* title = g.layer<Main_Screen>();
        g.advance(1.8);  // every intro is over
        // Hang the panel low enough to cover both buttons.
        title->titlePanel->setPosition(714.17f, 460.f);
        const engine::Rect play = title->playButton->boundingBox();
        if (c.moreOverPlay) title->moreButton->setPosition(play.getMidX(), play.getMidY());
        engine::Sprite& target = c.tapPlay ? *title->playButton : *title->moreButton;
        const engine::Rect box = target.boundingBox();
        ASSERT_TRUE(title->titlePanel->boundingBox().containsPoint({box.getMidX(), box.getMidY()}));
        g.audio().clear();
        g.tap(g.viewOfBox(target));

        for (const char* sound : {"Button_Effect.mp3", "Button.mp3", "Title.mp3"})
            EXPECT_EQ(g.audio().countPlays(sound), std::string(sound) == c.sound ? 1u : 0u) << sound;
        EXPECT_EQ(title->titlePanel->numberOfRunningActions(), 0u);
    }
}

TEST_F(TitleTest, TitlePanelTapPlaysTheTitleAgain) {
    // A point of the panel clear of both buttons, in the layer's own space.
    const engine::Vec2 onPanel = h.viewOf(*title, {727.f, 600.f});
    at(1.2);  // still popping in
    h.tap(onPanel);
    at(1.5);
    h.tap(onPanel);
    at(2.5);  // its squash and pause still run
    h.tap(onPanel);
    at(3.6);
    h.tap(onPanel);

    const auto times = playTimes("Title.mp3");
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 0.0, kTol);
    EXPECT_NEAR(times[1], 1.5, kTol);
    EXPECT_NEAR(times[2], 3.6, kTol);
    // Nothing stops the set-up's title sound.
    for (const auto& c : h.audio().calls()) EXPECT_NE(c.what, "stopEffect");
}

TEST_F(TitleTest, BackKeyAsksForTheExitDialogEachTime) {
    for (int press = 1; press <= 2; ++press) {
        h.audio().clear();
        h.backKey();
        const auto& calls = h.audio().calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].what, "stopAllEffects");
        EXPECT_EQ(calls[1].file, "Button.mp3");
        EXPECT_EQ(h.hostCallCount("showExitDialog"), static_cast<size_t>(press));
        h.tick();
        EXPECT_TRUE(onTitle());
    }
}

TEST_F(TitleTest, IdleLoopsKeepTheButtonsInPlace) {
    at(1.5);
    EXPECT_NEAR(title->playButton->getPositionX(), 714.17f, 1e-3);
    EXPECT_NEAR(title->playButton->getPositionY(), 265.16f, 1e-3);
    EXPECT_NEAR(title->titlePanel->getScaleY(), 1.f, 1e-3);
    at(1.75);
    EXPECT_NEAR(title->moreButton->getPositionY(), 168.78f, 1e-3);
    at(2.2);  // Play's squash: halfway to the right and down
    EXPECT_NEAR(title->playButton->getPositionX(), 724.17f, 0.5f);
    EXPECT_NEAR(title->playButton->getScaleY(), 0.9f, 0.02f);
    EXPECT_FALSE(title->clothes->isVisible());
    EXPECT_FALSE(title->openLips->isVisible());
    // The wide-screen branch squeezes the layer, not the background.
    EXPECT_FLOAT_EQ(title->getScaleX(), 0.85f);
    EXPECT_FLOAT_EQ(title->background->getScaleX(), 1.25f);
}

}  // namespace
