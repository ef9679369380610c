// When actions finish and how they leave their target: frame counts, leftovers
// inside sequences, running-action counts and removal from inside call-backs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/actions/actions.hpp"
#include "engine/base/live_objects.hpp"
#include "tests/engine/action_test_clock.hpp"

namespace engine {
namespace {

using testing::ActionTestClock;

// Holds a factory and not an action: the test framework copies its parameters, which a unique_ptr
// would forbid, and each test needs a fresh action to run.
struct FramesCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::function<std::unique_ptr<Action>()> make;
    int frames;  // the frame on which the action leaves its target
};

// The test framework finds this by argument type when it prints a parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const FramesCase& c, std::ostream* os) {
    *os << c.name;
}

class ActionFrames : public ::testing::TestWithParam<FramesCase> {};

TEST_P(ActionFrames, FinishesOnTheFirstFrameThatReachesItsDuration) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(GetParam().make());
    // Stops one frame short, so that finishing early and finishing late are both caught. For a
    // count of 1 this is tick(0), and the action must still be there because no frame has passed.
    clock.tick(GetParam().frames - 1);
    EXPECT_EQ(node->numberOfRunningActions(), 1u) << "one frame early";
    clock.tick();
    EXPECT_EQ(node->numberOfRunningActions(), 0u) << "on its frame";
}

// Each count is the duration times 60, rounded up, and at least 1: 0.1 s gives 6, 1.5 s gives 90,
// while 0.001 s and an instant both give 1. Three rounds of 0.2 s + 0.2 s give 72, and a spawn
// counts only its longest part, 0.5 s or 30 frames.
INSTANTIATE_TEST_SUITE_P(
    Durations, ActionFrames,
    ::testing::Values(
        FramesCase{"delay_0_1", [] { return act::delay(0.1f); }, 6},
        FramesCase{"move_1_5",
                   [] {
                       return act::moveTo(1.5f, {10, 10});
                   },
                   90},
        FramesCase{"jump_0_2",
                   [] {
                       return act::jumpBy(0.2f, {0, 0}, 20, 2);
                   },
                   12},
        FramesCase{"instant", [] { return act::show(); }, 1},
        FramesCase{"shorter_than_a_frame",
                   [] {
                       return act::moveTo(0.001f, {1, 1});
                   },
                   1},
        FramesCase{"ten_delays_of_0_1",
                   [] {
                       std::vector<ActionPtr> v;
                       // As a float, 0.1 is slightly more than a tenth, so ten of them add up to
                       // just over a second. The sequence must still end on frame 60; rounding may
                       // not cost it a frame.
                       for (int i = 0; i < 10; ++i) v.push_back(act::delay(0.1f));
                       return act::sequence(std::move(v));
                   },
                   60},
        FramesCase{"pop_in_after_a_second",
                   [] {
                       // The spawn starts when the delay ends and both its parts last 0.4 s, so
                       // the whole takes 1.4 s, or 84 frames.
                       return act::sequence(act::delay(1.f),
                                            act::spawn(act::easeElasticOut(act::scaleTo(0.4f, 1.f), 0.4f),
                                                       act::moveTo(0.4f, {714.17f, 265.16f})));
                   },
                   84},
        FramesCase{
            "repeat_three_pulses",
            [] { return act::repeat(act::sequence(act::scaleTo(0.2f, 0.6f), act::scaleTo(0.2f, 0.8f)), 3); },
            72},
        FramesCase{"spawn_takes_the_longest",
                   [] { return act::spawn(act::delay(0.3f), act::fadeTo(0.5f, 0), act::show()); }, 30},
        FramesCase{"eased_move",
                   [] {
                       return act::easeBackOut(act::moveTo(1.f, {5, 5}));
                   },
                   60}),
    [](const auto& info) { return info.param.name; });

TEST(ActionTiming, InstantsInASequenceActOnTheFrameTheyAreReached) {
    ActionTestClock clock;
    Node* node = clock.add();
    int calls = 0;
    // The delay of 0.25 s ends on frame 15. The call-back and the hide take no time, so both must
    // act within that same frame instead of using one frame each.
    node->runAction(act::sequence(act::delay(0.25f), act::callFunc([&] { ++calls; }), act::hide()));
    clock.tick(14);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(node->isVisible());
    clock.tick();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST(ActionTiming, LeftoverTimeOfAFinishedChildGoesToTheNext) {
    ActionTestClock clock;
    Node* node = clock.add();
    // The swim loop's shape: an almost instant jump, then the long move.
    node->runAction(act::sequence(act::moveTo(0.001f, {100, 0}), act::moveTo(1.f, {100, 60})));
    // One frame is about 0.01667 s. The jump uses 0.001 s of it and the remaining 0.01567 s goes
    // into the long move, which brings y to about 0.94 already.
    clock.tick();
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_NEAR(node->getPositionY(), 60.f * (1.f / 60.f - 0.001f), 1e-3);
    // Sixty frames make 1.000 s, which is 0.001 s short of the sequence's length, so it needs
    // frame 61 to finish.
    clock.tick(59);
    EXPECT_EQ(node->numberOfRunningActions(), 1u) << "the sequence lasts 1.001 s";
    clock.tick();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), (Vec2{100, 60}));
}

TEST(ActionTiming, RepeatForeverCarriesLeftoverIntoTheNextRound) {
    ActionTestClock clock;
    Node* node = clock.add();
    int rounds = 0;
    node->runAction(act::repeatForever(act::sequence(act::delay(0.1f), act::callFunc([&] { ++rounds; }))));
    // Ten rounds of 6 frames fill 60 frames exactly. If each round lost a frame at its end, rounds
    // would take 7 frames and only 8 would fit.
    clock.tick(60);
    EXPECT_EQ(rounds, 10);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST(ActionTiming, ToActionsInASequenceReadTheirStartWhenReached) {
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(act::sequence(act::delay(0.5f), act::moveTo(0.5f, {100, 0})));
    clock.tick(10);
    node->setPosition(50, 0);  // moved by someone else before the move starts
    // Twenty more frames finish the delay at frame 30, then 15 frames do half of the move. From 50
    // to 100 that is 75; a start read when the sequence was added would be 0 and give 50.
    clock.tick(20 + 15);
    EXPECT_NEAR(node->getPositionX(), 75.f, 1e-3);
}

TEST(ActionTiming, ButtonsReadyAfterTheirPopInWhileLoopsKeepRunning) {
    ActionTestClock clock;
    Node* play = clock.add();
    play->setScale(0.f);
    play->runAction(
        act::sequence(act::delay(1.f), act::spawn(act::easeElasticOut(act::scaleTo(0.4f, 1.f), 0.4f),
                                                  act::moveTo(0.4f, {714.17f, 265.16f}))));
    // This loop first touches the scale after 2 s, on frame 120, so up to frame 84 the scale is
    // the pop-in's alone and both can run on one node.
    play->runAction(act::repeatForever(act::sequence(act::delay(2.f), act::scaleTo(0.4f, 1.f, 0.8f),
                                                     act::scaleTo(0.4f, 1.f), act::delay(1.f))));
    clock.tick(83);
    EXPECT_EQ(play->numberOfRunningActions(), 2u);
    clock.tick();
    EXPECT_EQ(play->numberOfRunningActions(), 1u) << "exactly one action remains after 1.4 s";
    EXPECT_EQ(play->getScaleX(), 1.f);
    EXPECT_EQ(play->getPosition(), (Vec2{714.17f, 265.16f}));
}

TEST(ActionTiming, ActionAddedDuringAnUpdateFirstMovesOnTheNext) {
    ActionTestClock clock;
    Node* node = clock.add();
    // The new action joins the same node while that node's actions are being stepped. It must
    // neither disturb that pass nor take part in it: its first step, 60 units a second or 1 a
    // frame, comes on the next tick.
    node->runAction(act::callFunc([&] { node->runAction(act::moveBy(1.f, {60, 0})); }));
    clock.tick();
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(node->getPositionX(), 0.f);
    clock.tick();
    EXPECT_NEAR(node->getPositionX(), 1.f, 1e-4);
}

// Wherever runAction is called, the action gets its whole duration after that
// moment: one started in frame 60 (or just after it) leaves on frame 90.
TEST(ActionTiming, HalfSecondActionStartedAtOneSecondEndsAtOneAndAHalf) {
    using Go = std::function<void()>;
    struct Case {
        const char* startedBy;
        std::function<void(Node*, Go)> beforeFrames;  // arms a timer or call-back
        bool afterFrames;                             // or starts it by hand after frame 60
    };
    // Each row starts the move in one way only: the first arms nothing and relies on the call
    // after frame 60, the other two fire by themselves after 1 s.
    const Case cases[] = {
        {"a handler between frames", [](Node*, Go) {}, true},
        {"a timer",
         [](Node* n, Go go) {
             n->scheduleOnceKey(
                 "go", [go](float) { go(); }, 1.f);
         },
         false},
        {"a call-back",
         [](Node* n, Go go) { n->runAction(act::sequence(act::delay(1.f), act::callFunc(go))); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startedBy);
        ActionTestClock clock;
        Node* starter = clock.add();
        Node* mover = clock.add();
        // Captures the pointer by value because the timer and the call-back keep their own copies
        // of this function.
        Go go = [mover] { mover->runAction(act::moveTo(0.5f, {30, 0})); };
        c.beforeFrames(starter, go);
        // The timer and the call-back fire within frame 60 itself, where the new action could
        // wrongly be given that frame's time as well. The position check below rules that out.
        clock.tick(60);
        if (c.afterFrames) go();
        EXPECT_EQ(mover->numberOfRunningActions(), 1u);
        EXPECT_EQ(mover->getPositionX(), 0.f) << "not moved in the frame it started";
        // The move covers 30 units in 30 frames, so 29 frames leave it at 29 and still running.
        clock.tick(29);
        EXPECT_EQ(mover->numberOfRunningActions(), 1u) << "one frame early";
        EXPECT_NEAR(mover->getPositionX(), 29.f, 1e-3);
        clock.tick();
        EXPECT_EQ(mover->numberOfRunningActions(), 0u);
        EXPECT_EQ(mover->getPositionX(), 30.f);
    }
}

// Actions alive in the process: the leak tests' count, which also sees an
// action that left its target but was never freed.
long liveActions() {
    return LiveObjects::count(LiveKind::Action);
}

TEST(ActionTiming, StopAllActionsFromInsideACallBackEndsEverythingAtOnce) {
    // The count covers the whole process, so the test compares it with the value from before its
    // own clock existed, not with zero.
    const long before = liveActions();
    ActionTestClock clock;
    Node* node = clock.add();
    int after = 0;
    node->runAction(act::moveBy(1.f, {0, 60}));
    // Three levels must give way to the stop: the rest of the inner sequence, the scaling beside
    // it in the spawn, and the endless loop, which must not start another round. The action sits
    // between two movers to show what happens to those stepped before and after it.
    node->runAction(act::repeatForever(
        act::spawn(act::sequence(act::callFunc([&] { node->stopAllActions(); }),
                                 act::callFunc([&] { ++after; }), act::moveTo(1.f, {500, 500})),
                   act::scaleTo(1.f, 3.f))));
    node->runAction(act::moveBy(1.f, {60, 0}));
    clock.tick();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(after, 0) << "nothing after the stop in the same sequence";
    // The first mover stepped before the stop; the later ones never moved it.
    EXPECT_NEAR(node->getPositionY(), 1.f, 1e-4);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getScaleX(), 1.f);
    // The count is taken some frames later, which leaves room for actions stopped in the middle of
    // an update to be freed once that update is over.
    clock.tick(5);
    EXPECT_EQ(liveActions(), before);
}

TEST(ActionTiming, CallBackMayReplaceTheActionsOfItsTarget) {
    ActionTestClock clock;
    Node* node = clock.add();
    // The stop removes the very sequence that is running this call-back, so the sequence must stay
    // alive until the call-back returns. The delay is added after the stop and therefore survives
    // it.
    node->runAction(act::sequence(act::callFunc([&] {
                                      node->stopAllActions();
                                      node->runAction(act::delay(0.1f));
                                  }),
                                  act::callFunc([] { FAIL() << "stopped sequence went on"; })));
    clock.tick();
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    // The delay was added during the first frame and gets no time from it, so its 0.1 s takes six
    // more ticks.
    clock.tick(6);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST(ActionTiming, CallBackMayDestroyItsOwnTarget) {
    const long before = liveActions();
    ActionTestClock clock;
    Node* parent = clock.add();
    Node* child = parent->addChild(std::make_unique<Node>());
    Node* other = clock.add();
    other->runAction(act::moveBy(1.f, {60, 0}));
    child->runAction(act::moveBy(1.f, {60, 0}));
    // On frame 6 the call-back removes the parent, and the child goes with it while its actions
    // are being stepped. Neither the show that follows in the sequence nor the mover added after
    // it may touch the destroyed node.
    child->runAction(act::repeatForever(act::sequence(
        act::delay(0.1f), act::callFunc([&] { clock.root().removeChild(parent); }), act::show())));
    child->runAction(act::moveBy(1.f, {60, 0}));
    clock.tick(6);
    EXPECT_EQ(clock.root().getChildrenCount(), 1u);
    EXPECT_EQ(other->numberOfRunningActions(), 1u);
    EXPECT_EQ(liveActions(), before + 1) << "only the other node's mover is left";
    // Twelve frames at 1 unit each must give 12, so the other node's mover lost no step in the
    // frame of the removal.
    clock.tick(6);
    EXPECT_NEAR(other->getPositionX(), 12.f, 1e-3);
}

TEST(ActionTiming, StopActionAndTagsRemoveOnlyTheirOwn) {
    ActionTestClock clock;
    Node* node = clock.add();
    // The node owns its actions and these pointers are borrowed. A pointer is good only while its
    // action runs, which is why drop and tagged are not used again after their stops.
    Action* keep = node->runAction(act::moveBy(1.f, {60, 0}));
    Action* drop = node->runAction(act::moveBy(1.f, {0, 60}));
    Action* tagged = node->runAction(act::scaleTo(1.f, 2.f));
    tagged->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), tagged);
    node->stopAction(drop);
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    node->stopActionByTag(7);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    // No frame has passed before the stops, so the stopped actions must leave y and the scale
    // exactly at their start values while the kept mover covers 30 units.
    clock.tick(30);
    EXPECT_NEAR(node->getPositionX(), 30.f, 1e-3);
    EXPECT_EQ(node->getPositionY(), 0.f);
    EXPECT_EQ(node->getScaleX(), 1.f);
    node->stopAction(keep);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST(ActionTiming, InactiveTargetsKeepTheirActionsWithoutMoving) {
    ActionTestClock clock;
    Node* paused = clock.add();
    paused->runAction(act::moveBy(0.5f, {30, 0}));
    paused->pause();
    // Until it joins the tree, this local pointer owns the node, and runAction must accept a
    // target that belongs to no tree.
    auto detached = std::make_unique<Node>();  // in no running tree
    detached->runAction(act::moveBy(0.5f, {30, 0}));

    // Sixty frames are twice the 0.5 s these actions last, so one that counted time while inactive
    // would have finished here.
    clock.tick(60);
    EXPECT_EQ(paused->getPositionX(), 0.f);
    EXPECT_EQ(detached->getPositionX(), 0.f);
    EXPECT_EQ(paused->numberOfRunningActions(), 1u);
    EXPECT_EQ(detached->numberOfRunningActions(), 1u);

    paused->resume();
    Node* attached = clock.root().addChild(std::move(detached));
    // Fifteen of 30 frames give half of the 30 units. Both actions therefore still had their full
    // duration left, whether the node was paused or outside the tree.
    clock.tick(15);
    EXPECT_NEAR(paused->getPositionX(), 15.f, 1e-3);
    EXPECT_NEAR(attached->getPositionX(), 15.f, 1e-3);
}

TEST(ActionTiming, DestroyingATargetRemovesItsActions) {
    const long before = liveActions();
    ActionTestClock clock;
    Node* node = clock.add();
    node->runAction(act::repeatForever(act::rotateBy(0.4f, 40.f)));
    node->runAction(act::waves(WavesParams{}));
    EXPECT_EQ(node->numberOfRunningActions(), 2u);
    clock.root().removeChild(node);
    // Checked before any further tick: the actions must be freed together with the node, not on a
    // later update.
    EXPECT_EQ(liveActions(), before);
    // Further frames show that the clock keeps nothing of the destroyed node that it would still
    // try to step.
    clock.tick(3);
}

}  // namespace
}  // namespace engine
