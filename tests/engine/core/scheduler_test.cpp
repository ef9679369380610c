// Timers: when they fire, rescheduling, pausing, and ending with their target.
#include "engine/core/scheduler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/actions.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "tests/engine/action_test_clock.hpp"

namespace engine {
namespace {

using testing::ActionTestClock;

// Records which method ran and when: ping stores the frame number and pong its negative, so one
// list tells them apart. Both read through the frame pointer unchecked, so it must be set before
// either can fire.
struct Probe : Node {
    std::vector<int> pings;  // frame numbers of calls
    int updates = 0;
    int* frame = nullptr;
    void ping() { pings.push_back(*frame); }
    void pong() { pings.push_back(-*frame); }
    void update(float) override { ++updates; }
};

// Runs `frames` frames and numbers them from 1.
struct Counted {
    ActionTestClock clock;
    int frame = 0;
    // The clock's tree owns the probe. The probe points at this object's counter, so the object
    // must stay in place while probes live.
    Probe* probe() {
        Probe* p = clock.add<Probe>();
        p->frame = &frame;
        return p;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Counted up before the tick, so a callback sees the number of the frame it runs in.
            ++frame;
            clock.tick();
        }
    }
};

// At 60 frames a second 0.1 s is reached on frame 6 and 0.25 s on every 15th frame, with no drift
// up to frame 60. An interval of zero fires once per frame.
TEST(Scheduler, FiresOnTheFirstFrameThatReachesItsTime) {
    Counted t;
    Probe* once = t.probe();
    Probe* every = t.probe();
    Probe* zero = t.probe();
    once->scheduleOnce(&Probe::ping, 0.1f);
    every->schedule(&Probe::ping, 0.25f);
    zero->schedule(&Probe::ping, 0.f);
    t.run(60);
    EXPECT_EQ(once->pings, (std::vector<int>{6}));
    EXPECT_EQ(every->pings, (std::vector<int>{15, 30, 45, 60}));
    EXPECT_EQ(zero->pings.size(), 60u);
    EXPECT_TRUE(every->isScheduled(&Probe::ping));
    EXPECT_FALSE(once->isScheduled(&Probe::ping));
}

TEST(Scheduler, RescheduledOneShotMovesAndStillFiresOnce) {
    Counted t;
    Probe* p = t.probe();
    p->scheduleOnce(&Probe::ping, 0.5f);
    t.run(10);
    // Replaces the pending timer and starts its time over: 10 frames plus 30 gives frame 40, and
    // nothing fires on the old frame 30.
    p->scheduleOnce(&Probe::ping, 0.5f);
    t.run(100);
    EXPECT_EQ(p->pings, (std::vector<int>{40}));
}

TEST(Scheduler, MethodsAreTimersOfTheirOwn) {
    Counted t;
    Probe* p = t.probe();
    p->scheduleOnce(&Probe::ping, 0.1f);
    p->scheduleOnce(&Probe::pong, 0.2f);
    // Must leave pong alone although it has the same target; pong fires at 0.2 s, frame 12, hence
    // -12.
    p->unschedule(&Probe::ping);
    t.run(20);
    EXPECT_EQ(p->pings, (std::vector<int>{-12}));
}

TEST(Scheduler, UpdateRunsEveryFrameUntilUnscheduled) {
    Counted t;
    Probe* p = t.probe();
    p->scheduleUpdate();
    t.run(10);
    p->unscheduleUpdate();
    t.run(10);
    EXPECT_EQ(p->updates, 10);
}

TEST(Scheduler, InactiveTargetsDoNotAdvance) {
    Counted t;
    Probe* paused = t.probe();
    paused->scheduleOnce(&Probe::ping, 0.1f);
    paused->pause();
    auto loose = std::make_unique<Probe>();
    loose->frame = &t.frame;
    loose->scheduleOnce(&Probe::ping, 0.1f);
    // Long enough for a 0.1 s timer to fire five times over. Neither timer gathers time while
    // paused or outside the tree, so after frame 30 both still need their full 6 frames and fire
    // on 36.
    t.run(30);
    EXPECT_TRUE(paused->pings.empty());
    EXPECT_TRUE(loose->pings.empty());
    paused->resume();
    Probe* attached = t.clock.root().addChild(std::move(loose));
    t.run(6);
    EXPECT_EQ(paused->pings, (std::vector<int>{36}));
    EXPECT_EQ(attached->pings, (std::vector<int>{36}));
}

TEST(Scheduler, TimersEndWithTheirTarget) {
    Counted t;
    Probe* p = t.probe();
    int calls = 0;
    p->scheduleOnce(&Probe::ping, 0.1f);
    p->schedule(&Probe::pong, 0.1f);
    p->scheduleUpdate();
    p->scheduleKey(
        "lambda", [&](float) { ++calls; }, 0.f);
    // Two methods, the per-frame update and the keyed callback: update counts as a timer too.
    EXPECT_EQ(t.clock.context().scheduler().timerCount(), 4u);
    t.clock.root().removeChild(p);
    // The timers are gone as soon as the target is, without waiting for a frame to clear them.
    EXPECT_EQ(t.clock.context().scheduler().timerCount(), 0u);
    t.run(10);
    EXPECT_EQ(calls, 0);
}

TEST(Scheduler, CallBacksMayUnscheduleAndDestroy) {
    Counted t;
    Probe* self = t.probe();
    Probe* victim = t.probe();
    Probe* later = t.probe();
    int selfCalls = 0;
    self->scheduleKey(
        "self",
        [&](float) {
            ++selfCalls;
            self->unscheduleKey("self");
            // The victim's own timer is due in this same frame, so it disappears while the
            // scheduler is working through its timers. The later probe must still fire on frame 6.
            t.clock.root().removeChild(victim);
        },
        0.1f);
    victim->schedule(&Probe::ping, 0.1f);
    later->schedule(&Probe::ping, 0.1f);
    t.run(30);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(later->pings, (std::vector<int>{6, 12, 18, 24, 30}));
    EXPECT_EQ(t.clock.root().getChildrenCount(), 2u);
}

TEST(Scheduler, TimerScheduledInsideAnotherCountsFromTheNextFrame) {
    Counted t;
    Probe* p = t.probe();
    p->scheduleKey(
        "outer", [&](float) { p->scheduleOnce(&Probe::ping, 0.1f); }, 0.5f);
    t.run(36);
    // The outer timer repeats. Left on, it would fire again on frame 60 and add a second ping on
    // 66, inside the 96 frames run here. The first ping is due 6 frames after frame 30.
    p->unscheduleKey("outer");
    t.run(60);
    EXPECT_EQ(p->pings, (std::vector<int>{36})) << "0.5 s, then 0.1 s";
}

TEST(Scheduler, NullTargetTimersAlwaysRun) {
    Counted t;
    Scheduler& s = t.clock.context().scheduler();
    int calls = 0;
    // With no node behind it, nothing can pause this timer or end it early. As a one-shot with no
    // delay it fires on one of the three frames and is then done.
    s.scheduleOnce(
        nullptr, "free", [&](float) { ++calls; }, 0.f);
    t.run(3);
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, TimerMayDestroyItsOwnTarget) {
    Counted t;
    Probe* p = t.probe();
    Probe* other = t.probe();
    p->schedule(&Probe::ping, 0.1f);
    // Both timers of this probe are due on frame 6, and this callback destroys the probe while its
    // own timer is still being run. The one timer left at the end belongs to the other probe.
    p->scheduleKey(
        "leave", [&](float) { p->removeFromParent(); }, 0.1f);
    p->scheduleUpdate();
    other->schedule(&Probe::ping, 0.1f);
    t.run(12);
    EXPECT_EQ(t.clock.root().getChildrenCount(), 1u);
    EXPECT_EQ(other->pings, (std::vector<int>{6, 12}));
    EXPECT_EQ(t.clock.context().scheduler().timerCount(), 1u);
}

TEST(Scheduler, TimersAndActionsTellTheDirectorWhichSceneIsActing) {
    Counted t;
    Scene scene;
    // Entered by hand and not through the director, so the acting scene has to come from the node
    // whose timer or action runs, not from the running scene.
    scene.onEnter();
    Probe* p = scene.addChild(std::make_unique<Probe>());
    const Director& director = t.clock.context().director();
    std::vector<const Scene*> seen;
    p->scheduleKey(
        "who", [&](float) { seen.push_back(director.actingScene()); }, 0.f);
    p->runAction(act::callFunc([&] { seen.push_back(director.actingScene()); }));
    // Sits under the clock's root, outside the scene, so its action reports null. That also shows
    // the scene set for the earlier callbacks does not linger.
    Node* loose = t.clock.add();
    loose->runAction(act::callFunc([&] { seen.push_back(director.actingScene()); }));
    t.run(1);
    EXPECT_EQ(seen, (std::vector<const Scene*>{&scene, &scene, nullptr}));
    EXPECT_EQ(director.actingScene(), nullptr);
    scene.onExit();
}

}  // namespace
}  // namespace engine
