// What actions do to their node: combining movers, the later-started one
// winning, easing curves and their end values, waves and the property actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "engine/actions/actions.hpp"
#include "tests/engine/action_test_clock.hpp"

namespace engine {
namespace {

using testing::ActionTestClock;

// A tick is 1/60 s, so 15 ticks are a quarter of the one-second move and half of the half-second
// jump and scale. The jump must add its height to what the move sets, not put the node back at its
// own start.
TEST(ActionComposition, JumpAddsItsHopsOnTopOfAMoveStartedBefore) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(act::moveBy(1.f, {100, 0}));
    node->runAction(act::spawn(act::jumpBy(0.5f, {0, 0}, 20.f, 1), act::scaleTo(0.5f, 2.f)));
    clock.tick(15);  // move at a quarter, jump at its top
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 20.f, 1e-3);
    EXPECT_NEAR(node->getScaleX(), 1.5f, 1e-4);
    // The jump is over after 30 ticks and must leave no height behind while the move goes on
    // alone.
    clock.tick(15);
    EXPECT_NEAR(node->getPositionX(), 50.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3);
    clock.tick(30);
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3);
    EXPECT_EQ(node->getScaleX(), 2.f);
}

// The same pair in the other order: the move must keep the height the jump has added. From (10,
// 10), a quarter of 100 gives x 35 and the top of the hop gives y 30.
TEST(ActionComposition, AMoveStartedAfterAJumpCarriesTheHops) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->setPosition(10, 10);
    node->runAction(act::jumpBy(0.5f, {0, 0}, 20.f, 1));
    node->runAction(act::moveBy(1.f, {100, 0}));
    clock.tick(15);
    EXPECT_NEAR(node->getPositionX(), 35.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 30.f, 1e-3);
}

TEST(ActionComposition, ByActionsOfOneKindAddUp) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(act::rotateBy(1.f, 90.f));
    node->runAction(act::rotateBy(0.5f, 90.f));
    node->runAction(act::moveBy(1.f, {60, 0}));
    node->runAction(act::jumpBy(1.f, {0, 30}, 10.f, 2));
    clock.tick(30);
    // Half of the slower turn plus all of the faster one: 45 + 90.
    EXPECT_NEAR(node->getRotation(), 135.f, 1e-3);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3);
    // Two hops in one second touch down at the half, so only the jump's own travel shows: half of
    // 30.
    EXPECT_NEAR(node->getPositionY(), 15.f, 1e-3);  // jump between two hops
    clock.tick(30);
    EXPECT_NEAR(node->getRotation(), 180.f, 1e-3);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 30.f, 1e-3);
}

// Both moves write absolute positions, so the one updated last decides the frame: at a quarter
// second it is halfway to (0, 50), and the scales are halfway from 1 to 0 and to 2.
TEST(ActionComposition, LaterStartedToActionWinsEachFrame) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(act::moveTo(1.f, {100, 0}));
    node->runAction(act::moveTo(0.5f, {0, 50}));
    node->runAction(act::scaleTo(1.f, 3.f));
    node->runAction(act::scaleTo(0.5f, 0.f, 2.f));
    clock.tick(15);
    EXPECT_NEAR(node->getPositionX(), 0.f, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 25.f, 1e-3);
    EXPECT_NEAR(node->getScaleX(), 0.5f, 1e-4);
    EXPECT_NEAR(node->getScaleY(), 1.5f, 1e-4);
    // Once the later one is done, the earlier one goes on from its own start.
    clock.tick(30);
    // At 45 of 60 ticks the first move is at 75. Its y runs from 0 to 0, so the 50 reached by the
    // second move is dropped.
    EXPECT_NEAR(node->getPositionX(), 75.f, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-4);
}

// Unlike moveBy, moveTo sets y outright, so the hop of 20 due at this tick must not show.
TEST(ActionComposition, AMoveToStartedAfterAJumpOverridesIt) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(act::jumpBy(0.5f, {0, 0}, 20.f, 1));
    node->runAction(act::moveTo(1.f, {100, 0}));
    clock.tick(15);
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-4);
}

struct EaseCase {
    std::string name;
    // Wraps the action it is given; the plain case returns it unchanged.
    std::function<ActionPtr(ActionPtr)> ease;
    int frame;        // of a 60-frame scale from 0 to 1
    float expected;   // the curve at frame / 60
    bool overshoots;  // goes above 1 somewhere
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EaseCase; without it a failure would print the struct's bytes.
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

class EaseCurves : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurves, FollowTheStandardCurveAndEndExactly) {
    const EaseCase& c = GetParam();
    ActionTestClock clock;
    Node* node = clock.add();
    // Scaling from 0 to 1 makes the node's scale equal to the curve's value.
    node->setScale(0.f);
    node->runAction(c.ease(act::scaleTo(1.f, 1.f)));
    float highest = 0.f;
    for (int f = 1; f <= 60; ++f) {
        // Single ticks, so that the peak is sampled at each frame and not just at the checked one.
        clock.tick();
        highest = std::max(highest, node->getScaleX());
        if (f == c.frame) {
            EXPECT_NEAR(node->getScaleX(), c.expected, 2e-3) << "frame " << f;
        }
    }
    // Compared exactly: the last tick has to land on the target itself, not on a value rounded
    // near it.
    EXPECT_EQ(node->getScaleX(), 1.f);
    EXPECT_EQ(node->getScaleY(), 1.f);
    // The 0.001 margin keeps rounding near 1 from counting as an overshoot.
    EXPECT_EQ(highest > 1.001f, c.overshoots);
}

// With period 0.4 the sine has made a full turn at the half, so the curve crosses 1 there. With
// 0.3 the quarter lies below 1, at about 0.912, though the curve overshoots elsewhere. Test names
// allow no dots, hence 0_4.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseCurves,
    ::testing::Values(
        // 2^-2.5 * sin(0.15 * 2pi / 0.4) + 1
        EaseCase{"elastic_0_4_quarter", [](ActionPtr a) { return act::easeElasticOut(std::move(a), 0.4f); },
                 15, 1.125f, true},
        EaseCase{"elastic_0_4_half", [](ActionPtr a) { return act::easeElasticOut(std::move(a), 0.4f); }, 30,
                 1.f, true},
        EaseCase{"elastic_0_3_quarter", [](ActionPtr a) { return act::easeElasticOut(std::move(a)); }, 15,
                 1.f + 0.1767767f * std::sin(0.175f * 2.f * 3.14159265f / 0.3f), true},
        // u = t - 1: u^2 * (2.70158 u + 1.70158) + 1
        EaseCase{"back_out_half", [](ActionPtr a) { return act::easeBackOut(std::move(a)); }, 30, 1.0876975f,
                 true},
        EaseCase{"plain_half", [](ActionPtr a) { return a; }, 30, 0.5f, false}),
    [](const auto& info) { return info.param.name; });

TEST(ActionComposition, PropertyActionsReachTheirTargets) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->setOpacity(0);
    node->setRotation(350.f);
    node->runAction(act::fadeTo(0.1f, 180));
    node->runAction(act::rotateTo(0.2f, 10.f));
    // Only the delay takes time, so place and show both take effect in the sixth tick, when it
    // ends.
    node->runAction(act::sequence(act::hide(), act::delay(0.1f), act::place({7, 8}), act::show()));
    clock.tick(3);
    EXPECT_NEAR(node->getOpacity(), 90, 1);
    EXPECT_FALSE(node->isVisible());
    // A quarter of the 20 degrees from -10 to 10 is 5, which gives -5.
    EXPECT_NEAR(node->getRotation(), -5.f, 1e-3) << "the short way round (350 is -10)";
    clock.tick(3);
    EXPECT_EQ(node->getOpacity(), 180);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), (Vec2{7, 8}));
    clock.tick(6);
    EXPECT_EQ(node->getRotation(), 10.f);
}

TEST(ActionComposition, ScaleToReadsEachAxisAndMayMirror) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->setScale(1.f, 0.5f);
    // The second scale must start from where the first ends, (-1, 1), not from the node's scale
    // when the sequence was made. Halfway through the first, x passes 0 on its way to the mirrored
    // side and y is 0.75.
    node->runAction(act::sequence(act::scaleTo(0.3f, -1.f, 1.f), act::scaleTo(0.3f, 2.f)));
    clock.tick(9);
    EXPECT_NEAR(node->getScaleX(), 0.f, 1e-4);
    EXPECT_NEAR(node->getScaleY(), 0.75f, 1e-4);
    clock.tick(9);  // the second scale has just begun
    EXPECT_NEAR(node->getScaleX(), -1.f, 1e-4);
    EXPECT_NEAR(node->getScaleY(), 1.f, 1e-4);
    clock.tick(18);
    EXPECT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(node->getScaleY(), 2.f);
}

TEST(ActionComposition, WavesSetTheDrawingEffectOnlyWhileRunning) {
    ActionTestClock clock;
    Node* once = clock.add();
    Node* forever = clock.add();
    WavesParams p;
    p.duration = 0.5f;
    p.amplitude = 3.f;
    once->setPosition(5, 6);
    once->runAction(act::waves(p));
    forever->runAction(act::repeatForever(act::waves(p)));
    // Starting the action sets nothing yet; the effect appears with the first tick.
    EXPECT_EQ(once->wavesEffect(), nullptr);
    clock.tick(6);
    ASSERT_NE(once->wavesEffect(), nullptr);
    EXPECT_EQ(once->wavesEffect()->amplitude, 3.f);
    EXPECT_NEAR(once->wavesTime(), 0.1f, 1e-4);
    EXPECT_EQ(once->getPosition(), (Vec2{5, 6}));
    clock.tick(24);
    // 30 ticks are the whole 0.5 s: the single run removes its effect, while the repeated one must
    // not leave a gap between rounds.
    EXPECT_EQ(once->wavesEffect(), nullptr);
    EXPECT_NE(forever->wavesEffect(), nullptr);
    EXPECT_NEAR(forever->wavesTime(), 0.f, 1e-4) << "the next round has begun";
    clock.tick(600);
    EXPECT_NE(forever->wavesEffect(), nullptr);
    forever->stopAllActions();
    // Stopping has to clear the effect at once, as no further tick comes to do it.
    EXPECT_EQ(forever->wavesEffect(), nullptr);
}

TEST(ActionComposition, ClonesRunAgainFromTheirOwnStart) {
    ActionTestClock clock;
    Node* a = clock.add();
    Node* b = clock.add();
    b->setPosition(100, 0);
    ActionPtr original = act::sequence(act::moveBy(0.5f, {10, 0}), act::scaleTo(0.5f, 2.f));
    // Cloned before the original is moved into runAction, which takes it over.
    std::unique_ptr<Action> copy = original->clone();
    a->runAction(std::move(original));
    b->runAction(std::move(copy));
    clock.tick(60);
    // Each moveBy counts from its own node's position, so the same 10 ends at 10 and at 110.
    EXPECT_EQ(a->getPositionX(), 10.f);
    EXPECT_EQ(b->getPositionX(), 110.f);
    EXPECT_EQ(b->getScaleX(), 2.f);
}

}  // namespace
}  // namespace engine
