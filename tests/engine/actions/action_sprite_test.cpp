// Actions that need a particular kind of node: frame animations on sprites and
// progress-to on progress bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/actions.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/action_test_clock.hpp"

namespace engine {
namespace {

using testing::ActionTestClock;

// Puts the fixture images folder on the search path first, so the tests can name an image by its
// bare file name. The root keeps each sprite; the pointer that sprite() returns is only borrowed
// and ends with the clock.
struct SpriteClock : ActionTestClock {
    SpriteClock() { context().files().addSearchPath(std::string(TW_FIXTURE_DIR) + "/images"); }
    Sprite* sprite(const std::string& image) { return root().addChild(Sprite::create(image)); }
};

TEST(FrameAnimation, ShowsEachFrameForItsDelayAndLeavesTheLastOn) {
    SpriteClock clock;
    Sprite* s = clock.sprite("fish_1.png");
    s->runAction(act::animate({{"charecter_1_1.png", "Minigame_Box_open.png", "fish_2.png"}, 0.1f}));
    // Frames are absolute, at 60 a second. A delay of 0.1 s is 6 frames, so the image changes on
    // frames 6 and 12 and the action ends on 18; the row for 60 shows that the last image stays.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "charecter_1_1.png"}, {5, "charecter_1_1.png"}, {6, "Minigame_Box_open.png"},
        {12, "fish_2.png"},       {18, "fish_2.png"},       {60, "fish_2.png"}};
    int frame = 0;
    for (const auto& [at, image] : expected) {
        // tick() takes a step, not a frame number, so the table's frames become differences: 1, 4,
        // 1, 6, 6 and 42.
        clock.tick(at - frame);
        frame = at;
        EXPECT_EQ(s->getImageName(), image) << "frame " << at;
    }
    EXPECT_EQ(s->getContentSize(), (Size{130, 150})) << "the image sets the content size";
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

TEST(FrameAnimation, InASequenceItsCallBackComesAfterTheLastFrame) {
    SpriteClock clock;
    Sprite* s = clock.sprite("charecter_1_1.png");
    int calls = 0;
    // Four frames of 0.3 s make 1.2 s, or 72 ticks. On tick 71 the fourth image is still waiting
    // out its delay, so the call-back must not have run yet.
    const Animation happy{
        {"charecter_1_1.png", "charecter_1_2.png", "charecter_1_3.png", "charecter_1_2.png"}, 0.3f};
    s->runAction(act::sequence(act::animate(happy), act::callFunc([&] { ++calls; })));
    clock.tick(71);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s->getImageName(), "charecter_1_2.png");
    clock.tick();
    EXPECT_EQ(calls, 1) << "1.2 s in all";
}

TEST(FrameAnimation, OnANodeThatIsNoSpriteOnlyTakesItsTime) {
    SpriteClock clock;
    Node* n = clock.add();
    n->runAction(act::animate({{"fish_1.png", "fish_2.png"}, 0.1f}));
    // Two frames of 0.1 s are 12 ticks: the action runs out its full time although there is no
    // image to change, and the log tells which action met the wrong kind of node.
    clock.tick(12);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
    EXPECT_TRUE(clock.context().log().contains("Animate"));
}

TEST(ProgressTo, FillsFromTheCurrentPercentage) {
    SpriteClock clock;
    ProgressBar* bar = clock.root().addChild(ProgressBar::create(Sprite::create("fish_1.png")));
    bar->setPercentage(20.f);
    // Neither step names a start, so the second must begin at the 30 the first leaves. Three of 6
    // ticks give 20 + 5 = 25; 210 of the 420 ticks in 7 s give 30 + 35 = 65.
    bar->runAction(act::sequence(act::progressTo(0.1f, 30.f), act::progressTo(7.f, 100.f)));
    clock.tick(3);
    EXPECT_NEAR(bar->getPercentage(), 25.f, 1e-3);
    clock.tick(3);
    EXPECT_NEAR(bar->getPercentage(), 30.f, 1e-3);
    clock.tick(210);
    EXPECT_NEAR(bar->getPercentage(), 65.f, 1e-2);
    clock.tick(210);
    EXPECT_EQ(bar->getPercentage(), 100.f);
    EXPECT_EQ(bar->numberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine
