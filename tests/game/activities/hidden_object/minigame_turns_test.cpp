/*
 * Plays the hidden-object game frame by frame through simulated touches and checks its turns: the
 * reveal, the counting of moves over a spot, the reactions, the progress and the ways out.
 * MinigamePlay sets the level, builds the scene and turns points of the layer into touches; the
 * tests mix these touches with direct reads of the layer's state and of the recorded sounds. A
 * turn runs from waitReady, through a look at the spots' tags to learn where the target lies, to a
 * dwell of five moves. That order matters, because counting changes the tags the lookup relies on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.hpp"
#include "game/activities/hidden_object/minigame.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "tests/game/game_harness.hpp"

#if __has_include("game/activities/checkup/check_up_view.hpp")
#include "game/activities/checkup/check_up_view.hpp"
#define TW_HAVE_CHECKUP 1
#endif
#if __has_include("game/activities/care/care_view.hpp")
#include "game/activities/care/care_view.hpp"
#define TW_HAVE_CARE 1
#endif

namespace {

using engine::Vec2;
constexpr double kFrame = 1.0 / 60.0;

// Plays the hidden-object game through the harness as a player would: touches
// in view coordinates, time in frames.
class MinigamePlay {
public:
    // LevelNo has to be set before the scene is built, since the layer picks its turn count and
    // images from it. The layer is looked up only after a tick has let the new scene run. Sounds
    // still reach the audio record with SoundOnOff at 0, and the tests count them there.
    explicit MinigamePlay(int level, unsigned seed = 1) : g(options(seed)) {
        LevelNo = level;
        SoundOnOff = 0;
        MusicOnOff = 0;
        g.director().replaceScene(&Minigame::scene);
        g.tick();
        game = g.layer<Minigame>();
    }
    static GameHarness::Options options(unsigned seed) {
        GameHarness::Options o;
        o.seed = seed;
        return o;
    }

    // The layer is drawn at 0.85 of its width, so its own coordinates cannot be used as touch
    // points directly.
    Vec2 view(Vec2 layerPoint) const { return g.viewOf(*game, layerPoint); }
    // A point on the pointer, below its top centre.
    Vec2 grip() const { return view(game->pointer->getPosition() + Vec2{0.f, -60.f * POSY()}); }
    // The touch that puts the probe on the centre of a spot.
    Vec2 over(int slot) const {
        // The probe sits 30 to the right of the finger and 180 below it, so the touch is offset
        // the opposite way.
        return view(game->spots[size_t(slot)]->getPosition() + Vec2{-30.f * POSX(), 180.f * POSY()});
    }
    // The spot that holds the wanted tool, read before anything was counted.
    int targetSlot() const {
        // The first counted move takes the target's tag off its start value, and from then on the
        // search ends in -1. Callers therefore keep the slot in a variable before they dwell on
        // it.
        for (int k = 0; k < 3; ++k)
            if (game->spots[size_t(k)]->getTag() == Minigame::kTargetStart) return k;
        return -1;
    }
    // Target 2 gives slot 0. A lookup that failed with -1 also gives 0, which may be the target
    // itself, so this too must be read before the target is dwelt on.
    int wrongSlot() const { return (targetSlot() + 1) % 3; }
    // Both are needed: at the end of a reveal, touches may be allowed a few frames before the
    // pointer shows.
    bool ready() const { return game->touchAllowed && game->pointer->isVisible(); }
    // Ticks until `done` holds; returns the seconds that took (or -1 after `limit`).
    double until(const std::function<bool()>& done, double limit = 12.0) {
        // The condition is tested before the first tick, so one that already holds costs no frame
        // and returns 0. The limit is game time, not wall time.
        for (double t = 0; t <= limit; t += kFrame) {
            if (done()) return t;
            g.tick();
        }
        return -1;
    }
    // An ASSERT needs a void function, and its failure leaves only this helper, not the test that
    // called it.
    void waitReady() {
        ASSERT_GE(until([&] { return ready(); }), 0.0);
    }
    // Picks up the pointer, sends `events` moves over `slot` with `frames`
    // frames between them, and lifts the finger if `lift`.
    void dwell(int slot, int events, int frames = 1, bool lift = true) {
        // The moves all go to the same point: what counts is the number of move events, not
        // distance or time. The first comes straight after the pick-up, and every move is followed
        // by its frames, the last one included.
        g.touchDown(grip());
        for (int i = 0; i < events; ++i) {
            g.touchMove(over(slot));
            g.tick(frames);
        }
        if (lift) g.touchUp(over(slot));
    }

    GameHarness g;
    // Borrowed from the running scene. Once a test has led on to another screen it asks the
    // harness for the layer again instead of using this pointer.
    Minigame* game = nullptr;
};

// Level 0 stands in for a number other than 1 and 2, and gets the same four-tool game as level 2.
TEST(MinigameTurns, LevelPicksTurnsImagesAndStep) {
    struct Case {
        int level;
        int turns;
        float step;
        const char* image;
    };
    // The step is 100 divided by the turns in whole numbers: 100 / 7 gives 14 and 100 / 4 gives
    // 25.
    const Case cases[] = {{1, 7, 14.f, "Minigame_Tool%d.png"},
                          {2, 4, 25.f, "Minigame_Care_Tool%d.png"},
                          {0, 4, 25.f, "Minigame_Care_Tool%d.png"}};
    for (const Case& c : cases) {
        MinigamePlay p(c.level);
        ASSERT_NE(p.game, nullptr);
        SCOPED_TRACE(c.level);
        EXPECT_EQ(p.game->turnCount, c.turns);
        EXPECT_FLOAT_EQ(p.game->progressStep, c.step);
        // The counter names the turn to come, so it is already 2 while the first is being
        // revealed. Other tests watch it change to catch the start of a new turn.
        EXPECT_EQ(p.game->nextTurn, 2);
        for (int k = 0; k < 3; ++k) {
            const std::string name = p.game->boxTools[size_t(k)]->getImageName();
            bool known = false;
            for (int n = 1; n <= c.turns; ++n) {
                char buf[40];
                std::snprintf(buf, sizeof buf, c.image, n);
                known = known || name == buf;
            }
            EXPECT_TRUE(known) << name;
        }
        EXPECT_EQ(p.game->hintTool->getImageName(), Minigame::toolImage(p.game->targetOrder[0]));
        EXPECT_EQ(p.game->boxTools[size_t(p.targetSlot())]->getImageName(), p.game->hintTool->getImageName());
        EXPECT_FLOAT_EQ(p.game->getScaleX(), 0.85f);
        EXPECT_FLOAT_EQ(p.game->background->getScaleX(), 1.25f);
        // The reveal grows these from nothing, so a scale other than 0 here would show them too
        // early.
        for (auto* s : {p.game->boxes[0], p.game->boxes[1], p.game->boxes[2], p.game->thoughtCloud,
                        p.game->cloudDotSmall, p.game->cloudDotLarge, p.game->hintTool})
            EXPECT_FLOAT_EQ(s->getScaleX(), 0.f);
        EXPECT_FALSE(p.game->pointer->isVisible());
    }
}

TEST(MinigameTurns, RevealTimeline) {
    MinigamePlay p(1);
    Minigame& m = *p.game;
    // Turn 2 is the first with closed, empty boxes, so the tools' own pop shows.
    p.waitReady();
    p.g.advance(0.5);
    p.dwell(p.targetSlot(), 5);
    const int turn = m.nextTurn;
    // The change of nextTurn is time zero for the measurements below.
    ASSERT_GE(p.until([&] { return m.nextTurn != turn; }), 0.0);

    // The reset's shrink may still end in the first frames of the turn: a box
    // is up when it grows again after having been gone.
    std::vector<double> boxUp(3, -1), toolUp(3, -1);
    std::vector<bool> boxGone(3, false);
    // -1 means not seen yet; each time is written once, at the first frame that shows the change.
    double touchOk = -1, pointerShown = -1;
    int pointerTries = 0;
    for (double t = 0; t < 6.0; t += kFrame) {
        for (size_t k = 0; k < 3; ++k) {
            if (m.boxes[k]->getScaleX() == 0.f) boxGone[k] = true;
            if (boxUp[k] < 0 && boxGone[k] && m.boxes[k]->getScaleX() > 0.f) boxUp[k] = t;
            if (toolUp[k] < 0 && m.boxTools[k]->getScaleX() > 0.f) toolUp[k] = t;
        }
        if (touchOk < 0 && m.touchAllowed) touchOk = t;
        if (pointerShown < 0 && m.pointer->isVisible()) pointerShown = t;
        if (t > 3.0 && pointerTries == 0) {
            // During the reveal the pointer's place takes no touch.
            ++pointerTries;
            // The pick-up in turn 1 has already played this sound, so the count is compared with
            // its value just before the touch and not with 0.
            const size_t buttons = p.g.audio().countPlays("Button.mp3");
            p.g.touchDown(p.view(m.pointerHome() + Vec2{0.f, -60.f}));
            EXPECT_EQ(m.dragging, 0);
            EXPECT_EQ(p.g.audio().countPlays("Button.mp3"), buttons);
            p.g.touchUp(p.view(m.pointerHome()));
        }
        p.g.tick();
    }
    // About 0.042 s either way. Neighbouring boxes start 0.1 s apart, so their windows (0.258 to
    // 0.342, then 0.358 to 0.442) do not overlap and the order is checked along with the times.
    const double tol = 2.5 * kFrame;
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(boxUp[k], 0.3 + 0.1 * double(k), tol) << "box " << k;
        EXPECT_NEAR(toolUp[k], 0.95 + 0.1 * double(k), tol) << "tool " << k;
    }
    EXPECT_GE(touchOk, 5.23 - tol);
    EXPECT_LE(touchOk, 5.29 + tol);
    EXPECT_NEAR(pointerShown, 5.29, tol);
}

// A target's tag starts at 5 and rises by one per counted move: three moves leave 8, four leave 9,
// and the fifth reaches 10 and finds. The count survives a lift, so three and two more also find.
// Reaction 0 is none yet, 1 a find and 2 a miss.
TEST(MinigameTurns, DwellCounting) {
    enum Spot { Target, Wrong };
    struct Drag {
        Spot spot;
        int events;
        int frames;
    };
    struct Case {
        const char* name;
        std::vector<Drag> drags;
        Spot checked;
        int tag;
        int reaction;
        size_t counted;  // "test5.mp3" plays
    };
    const Case cases[] = {
        {"five on the target find", {{Target, 5, 1}}, Target, 10, 1, 5},
        {"five on a wrong spot miss", {{Wrong, 5, 1}}, Wrong, 10, 2, 5},
        {"a sixth on a missed spot does nothing", {{Wrong, 5, 1}, {Wrong, 1, 1}}, Wrong, 10, 2, 5},
        {"three then a lift leave 8", {{Target, 3, 1}}, Target, 8, 0, 3},
        {"two more after the lift find", {{Target, 3, 1}, {Target, 2, 1}}, Target, 10, 1, 5},
        {"a fast drag", {{Target, 4, 1}}, Target, 9, 0, 4},
        {"a slow drag counts the same", {{Target, 4, 20}}, Target, 9, 0, 4},
    };
    for (const Case& c : cases) {
        MinigamePlay p(1);
        p.waitReady();
        // Read once before any drag, because a second drag in the same case must go to the same
        // spot after its tag has changed.
        const int target = p.targetSlot(), wrong = p.wrongSlot();
        SCOPED_TRACE(c.name);
        for (const Drag& d : c.drags) p.dwell(d.spot == Target ? target : wrong, d.events, d.frames);
        const int checked = c.checked == Target ? target : wrong;
        EXPECT_EQ(p.game->spots[size_t(checked)]->getTag(), c.tag);
        EXPECT_EQ(p.game->reaction, c.reaction);
        EXPECT_EQ(p.g.audio().countPlays("test5.mp3"), c.counted);
        EXPECT_EQ(p.g.log().count("TAG"), c.counted);
    }
}

TEST(MinigameTurns, PointerAfterMissAndAfterFind) {
    MinigamePlay p(1);
    Minigame& m = *p.game;
    p.waitReady();
    // The finger stays down, so what follows shows that the miss itself ends the drag and sends
    // the pointer home, without waiting for a lift.
    p.dwell(p.wrongSlot(), 5, 1, false);
    EXPECT_EQ(m.dragging, 0);
    EXPECT_EQ(m.pointer->getPosition(), m.pointerHome());
    EXPECT_TRUE(m.pointer->isVisible());
    EXPECT_EQ(m.pointer->numberOfRunningActions(), 1u) << "pulsing";
    EXPECT_TRUE(m.touchAllowed);
    p.g.touchUp(p.over(p.wrongSlot()));
    p.g.touchDown(p.grip());
    EXPECT_EQ(m.dragging, 1) << "picked up again at once";
    p.g.touchUp(p.grip());

    p.dwell(p.targetSlot(), 5);
    EXPECT_EQ(p.g.audio().countPlays("wow.mp3"), 2u);
    EXPECT_EQ(m.pointer->getPosition(), m.pointerHome());
    // The two checks bracket the hiding: still visible 0.25 s after the dwell, gone by 0.35 s.
    p.g.advance(0.25);
    EXPECT_TRUE(m.pointer->isVisible());
    p.g.advance(0.1);
    EXPECT_FALSE(m.pointer->isVisible());
    const int turn = m.nextTurn;
    ASSERT_GE(p.until([&] { return m.nextTurn != turn; }), 0.0);
    // Three seconds into the new turn is well short of the 5.23 s or so at which touches are
    // allowed again.
    p.g.advance(3.0);
    p.g.touchDown(p.view(m.pointerHome() + Vec2{0.f, -60.f}));
    EXPECT_EQ(m.dragging, 0) << "not before the next reveal ends";
    p.g.touchUp(p.view(m.pointerHome()));
    p.waitReady();
    p.g.touchDown(p.grip());
    EXPECT_EQ(m.dragging, 1);
}

TEST(MinigameTurns, AFindBeforeTheLastBoxClosedKeepsThePointerOutOfReach) {
    MinigamePlay p(1);
    Minigame& m = *p.game;
    p.waitReady();
    p.dwell(p.targetSlot(), 5);
    p.g.advance(0.15);  // the right box's closing call-back has run by now
    // The pointer is still in view at this moment, so only touchAllowed can be what refuses the
    // pick-up.
    EXPECT_TRUE(m.pointer->isVisible());
    EXPECT_FALSE(m.touchAllowed);
    p.g.touchDown(p.grip());
    EXPECT_EQ(m.dragging, 0);
}

TEST(MinigameTurns, ASecondFingerNeitherMovesThePointerNorCountsNorEndsTheDrag) {
    MinigamePlay p(1);
    Minigame& m = *p.game;
    p.waitReady();
    const int target = p.targetSlot();
    p.g.touchDown(p.grip(), 0);
    // Moves the pointer away from its home first, so that a second finger taking it over would
    // show as a change from the held position.
    p.g.touchMove(p.view({500.f, 500.f}), 0);
    const Vec2 held = m.pointer->getPosition();

    // A second finger lands on the pointer, dwells over the target's spot and lifts.
    p.g.touchDown(p.grip(), 1);
    for (int i = 0; i < 5; ++i) {
        p.g.touchMove(p.over(target), 1);
        p.g.tick();
    }
    EXPECT_EQ(m.pointer->getPosition(), held);
    EXPECT_EQ(p.g.audio().countPlays("test5.mp3"), 0u);
    // The one play belongs to the first finger's pick-up; the second finger's landing adds none.
    EXPECT_EQ(p.g.audio().countPlays("Button.mp3"), 1u);
    p.g.touchUp(p.over(target), 1);
    EXPECT_EQ(m.dragging, 1);
    EXPECT_EQ(m.pointer->getPosition(), held);

    // The first finger still has it and finds.
    for (int i = 0; i < 5; ++i) {
        p.g.touchMove(p.over(target), 0);
        p.g.tick();
    }
    EXPECT_EQ(m.reaction, 1);
    EXPECT_EQ(m.spots[size_t(target)]->getTag(), Minigame::kSpotDone);
}

TEST(MinigameTurns, FindSoonAfterMissRunsOneReactionAndOneIdleLoop) {
    MinigamePlay p(1);
    Minigame& m = *p.game;
    p.waitReady();
    p.dwell(p.wrongSlot(), 5);
    // Short enough for the find to come close upon the miss. A reaction added to the earlier one
    // instead of replacing it would make three actions on the character, and a second idle timer
    // would show on the background.
    p.g.advance(0.3);
    p.dwell(p.targetSlot(), 5);
    EXPECT_EQ(m.character->numberOfRunningActions(), 2u) << "breathing and one reaction";
    p.g.advance(3.0);
    EXPECT_EQ(m.background->numberOfRunningActions(), 1u) << "one idle timer";
    EXPECT_LE(m.character->numberOfRunningActions(), 2u);
}

TEST(MinigameTurns, SkipDuringRevealEndsTheGameHalfASecondLater) {
    for (int level : {1, 2}) {
        MinigamePlay p(level);
        p.g.advance(1.0);
        const Minigame& m = *p.game;
        p.g.tap(p.view(m.skipButton->getPosition()));
        EXPECT_EQ(p.g.audio().countPlays("Button.mp3"), 1u);
        EXPECT_FALSE(m.isTouchEnabled());
        EXPECT_FALSE(m.touchAllowed);
        // Still the same layer after 0.45 s and gone after 0.55 s, which brackets the half second.
        p.g.advance(0.45);
        EXPECT_EQ(p.g.layer<Minigame>(), &m);
        p.g.advance(0.1);
        EXPECT_EQ(p.g.layer<Minigame>(), nullptr) << "level " << level;
    }
}

TEST(MinigameTurns, WholeGamesToTheirEnd) {
    for (int level : {1, 2}) {
        // Seeds 8 and 9 for levels 1 and 2. Level 1's must give at least one turn whose target is
        // not among the first three of the box order, or the check after the loop fails.
        MinigamePlay p(level, 7u + unsigned(level));
        Minigame& m = *p.game;
        SCOPED_TRACE(level);
        const int turns = m.turnCount;
        int beyondTheBoxes = 0;
        for (int turn = 1; turn <= turns; ++turn) {
            p.waitReady();
            const int target = p.targetSlot();
            ASSERT_GE(target, 0) << "turn " << turn;
            EXPECT_EQ(m.hintTool->getImageName(), Minigame::toolImage(m.targetOrder[size_t(turn - 1)]));
            // Also when the box order left the target out of the three boxes:
            // exactly one box shows it, and only its spot starts at 5.
            const int wanted = m.targetOrder[size_t(turn - 1)];
            if (std::find(m.boxOrder.begin(), m.boxOrder.begin() + 3, wanted) == m.boxOrder.begin() + 3)
                ++beyondTheBoxes;
            int showing = 0, primed = 0;
            for (size_t k = 0; k < 3; ++k) {
                showing += m.boxTools[k]->getImageName() == m.hintTool->getImageName();
                primed += m.spots[k]->getTag() == Minigame::kTargetStart;
            }
            EXPECT_EQ(showing, 1) << "turn " << turn;
            EXPECT_EQ(primed, 1) << "turn " << turn;
            EXPECT_EQ(m.boxTools[size_t(target)]->getImageName(), m.hintTool->getImageName());
            p.dwell(target, 5);
            // Gives the bar time to reach its new value before it is read.
            p.g.advance(0.2);
            // Whole-number division again: seven turns end at 98 and four at 100.
            EXPECT_FLOAT_EQ(m.progressBar->getPercentage(), float(turn * (100 / turns)));
        }
        if (level == 1) {
            EXPECT_GT(beyondTheBoxes, 0) << "this seed should try the random box";
        }
        // The last find's reset leads on 1.93 s after the find, 0.2 s of it spent above.
        EXPECT_NEAR(p.until([&] { return p.g.layer<Minigame>() == nullptr; }, 3.0), 1.73, 2 * kFrame);
        // Level 1 leads to the check-up, any other to the care activity.
        if (level == 1) {
            EXPECT_NE(p.g.layer<CheckUp_View>(), nullptr);
        } else {
            EXPECT_NE(p.g.layer<Care_View>(), nullptr);
        }
    }
}

TEST(MinigameTurns, BackKeyGoesToTheLevelSelection) {
    MinigamePlay p(2);
    p.g.advance(2.0);
    // A second quick press no longer reaches the layer.
    p.g.backKey();
    p.g.backKey();
    EXPECT_EQ(p.g.audio().countPlays("Button.mp3"), 1u);
    p.g.tick();
    EXPECT_EQ(p.g.layer<Minigame>(), nullptr);
    // A depth of 1 shows that the level selection took the game's place and was not pushed on top
    // of it.
    EXPECT_EQ(p.g.director().sceneStackDepth(), 1u);
}

}  // namespace
