// SoundCueAction: a sound effect that lasts exactly as long as its action.
#include "game/activities/care/sound_cue_action.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/actions.hpp"
#include "engine/scene/scene.hpp"
#include "tests/game/game_harness.hpp"

namespace {

// Runs cues on a node in a bare scene and checks, from the recorded audio calls, that a cue's
// sound begins with its action and is stopped when the action ends. The tests that play a cue note
// the harness time near its start, advance the clock, then match stops to plays by id and by
// elapsed time. The tolerance is half a frame, so an event one frame early or late fails.
constexpr double kFrame = 1.0 / 60.0;

// A bare running scene with one node to run cues on.
struct CueRig {
    CueRig() : h(options()) {
        // The tick comes before h.scene() is asked for, so the node is hung on the scene that is
        // actually running.
        h.director().runWithScene(engine::Scene::create());
        h.tick();
        node = h.scene()->addChild(engine::Node::create());
    }
    static GameHarness::Options options() {
        GameHarness::Options o;
        o.launch = false;
        return o;
    }
    std::vector<engine::AudioCall> stops() const {
        std::vector<engine::AudioCall> out;
        for (const auto& c : h.audio().calls())
            if (c.what == "stopEffect") out.push_back(c);
        return out;
    }
    // Mutable so that the const stops() can use the harness as a non-const object.
    mutable GameHarness h;
    // A plain pointer to a node the scene holds; once a case has removed it or replaced the scene,
    // it is not used again.
    engine::Node* node = nullptr;
};

TEST(SoundCue, ItsSoundStopsWhenTheActionStopsHoweverItStops) {
    enum End { TimeRunsOut, ActionsStopped, NodeRemoved, SceneReplaced };
    struct Case {
        const char* name;
        End end;
        // Seconds from the cue's start to its stop. A replaced scene gets one frame more, since
        // the replacement takes effect in the next tick: 1.0 + 1/60.
        double stopsAfter;
    };
    const Case cases[] = {
        {"its time runs out", TimeRunsOut, 3.2},
        {"the node's actions are stopped", ActionsStopped, 1.0},
        {"the node is removed", NodeRemoved, 1.0},
        {"the scene is replaced", SceneReplaced, 1.0 + kFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CueRig rig;
        GameHarness& h = rig.h;
        engine::Node* node = rig.node;
        auto* cue =
            static_cast<SoundCueAction*>(node->runAction(SoundCueAction::create("Eating Chips.mp3", 3.2f)));
        // No tick has passed since runAction, so the sound has to start within that call.
        ASSERT_EQ(h.audio().plays("Eating Chips.mp3").size(), 1u);
        const engine::AudioCall play = h.audio().plays("Eating Chips.mp3").front();
        EXPECT_FALSE(play.loop);
        EXPECT_EQ(cue->getID(), play.id);
        const double started = h.time();
        // A sound that starts later is never the cue's to stop.
        const unsigned later = h.audio().playEffect("wow.mp3");
        if (c.end != TimeRunsOut) {
            h.advance(1.0);
            if (c.end == ActionsStopped) node->stopAllActions();
            if (c.end == NodeRemoved) node->removeFromParent();
            if (c.end == SceneReplaced) {
                h.director().replaceScene([] { return engine::Scene::create(); });
                h.tick();
            }
        }
        // Goes past the cue's own 3.2 s even when it was ended at 1.0 s, so a second stop at the
        // natural end would be counted.
        h.advance(4.0);
        const auto stopped = rig.stops();
        ASSERT_EQ(stopped.size(), 1u) << "stopped once";
        EXPECT_EQ(stopped.front().id, play.id);
        EXPECT_NE(stopped.front().id, later);
        EXPECT_NEAR(stopped.front().time - started, c.stopsAfter, kFrame / 2);
    }
}

TEST(SoundCue, InASequenceItStartsWhenReachedAndEachRoundOfARepeatHasItsOwnSound) {
    CueRig rig;
    GameHarness& h = rig.h;
    engine::Node* node = rig.node;
    // The delay ends at 0.2 s and each round lasts 0.5 s: plays at 0.2 and 0.7, stops at 0.7 and
    // 1.2. The first stop and the second play fall on the same time, so only the ids tell the
    // rounds apart.
    node->runAction(engine::act::sequence(
        engine::act::delay(0.2f), engine::act::repeat(SoundCueAction::create("Eating Chips.mp3", 0.5f), 2)));
    const double attached = h.time();
    h.advance(2.0);
    const auto plays = h.audio().plays("Eating Chips.mp3");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NEAR(plays[0].time - attached, 0.2, kFrame / 2);
    EXPECT_NEAR(plays[1].time - attached, 0.7, kFrame / 2);
    EXPECT_NE(plays[0].id, plays[1].id);
    const auto stopped = rig.stops();
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[0].id, plays[0].id);
    EXPECT_NEAR(stopped[0].time - attached, 0.7, kFrame / 2);
    EXPECT_EQ(stopped[1].id, plays[1].id);
    EXPECT_NEAR(stopped[1].time - attached, 1.2, kFrame / 2);
}

TEST(SoundCue, CopyAndReverseAreFreshCuesOfTheSameSound) {
    CueRig rig;
    GameHarness& h = rig.h;
    const auto cue = SoundCueAction::create("twinkle.mp3", 2.5f);
    EXPECT_EQ(cue->getFileName(), "twinkle.mp3");
    EXPECT_EQ(cue->getID(), 0u);
    EXPECT_EQ(h.audio().calls().size(), 0u) << "nothing plays before it starts";
    const auto copy = cue->cloneFinite();
    const auto back = cue->reverse();
    for (const engine::FiniteTimeAction* a :
         {copy.get(), static_cast<engine::FiniteTimeAction*>(back.get())}) {
        // The cast fails if cloning or reversing yields some other action type. An id of 0 shows
        // the result has not started a sound.
        const auto* c = dynamic_cast<const SoundCueAction*>(a);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getFileName(), "twinkle.mp3");
        EXPECT_FLOAT_EQ(c->getDuration(), 2.5f);
        EXPECT_EQ(c->getID(), 0u);
    }
}

}  // namespace
