// The care activity's three drag-and-drop steps played through the harness:
// pick-ups, drops, let-goes, completions, the eating sound's cue, the back key
// in every state, and the mends (the medicine given twice, leaving during the
// tune, music switched off, a second finger).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "care_rig.hpp"

using engine::Vec2;

namespace {

// One tick of the harness, about 0.0167 s. It doubles as the tolerance of the timing checks below,
// because `until` looks at its condition once per tick and cannot place an event more finely than
// that.
constexpr double kFrame = CareRig::kFrame;

// Strictly closer than `within`. The default of a thousandth absorbs float rounding; positions
// that follow a finger are compared with 0.01, since they come from a touch given in view
// coordinates.
bool near(Vec2 a, Vec2 b, float within = 1e-3f) {
    return a.distance(b) < within;
}

// Sums the plays of seven voice files since the rig was built. Earlier steps may have praised as
// well, so a caller takes the count before and after and compares the difference.
size_t praises(const CareRig& rig) {
    size_t n = 0;
    for (const char* p : {"amazing.mp3", "bravo.mp3", "excellent.mp3", "fantastic.mp3", "perfect.mp3",
                          "verygood.mp3", "thankyou.mp3"})
        n += rig.g.audio().countPlays(p);
    return n;
}

// One row per drag-and-drop step.
struct StepCase {
    // Shown in the failure trace, and also compared by the second-finger test, which skips "food
    // 2" and "food 3" by these exact strings. Renaming a row means changing that test too.
    const char* name;
    // The value of `currentStep` while this tool is in use. `playTo` brings the scene here,
    // completion moves it to `step + 1`, and the number of bursts on the layer after that
    // completion equals `step`.
    int step;
    std::function<void(CareRig&)> pick;
    // The node that follows the finger, which need not be the one touched: the medicine and the
    // foods are picked by a thumb but carried by a separate sprite, while the headphones' thumb
    // travels itself. It is looked up in the scene at each call, so one table serves every rig.
    std::function<engine::Node*(Care_View&)> carried;
    // Right after a let-go short of the target.
    std::function<void(CareRig&)> undone;
    // Right after the drop.
    std::function<void(CareRig&)> dropped;
    // Seconds from the drop to the change of `currentStep`. The checks in `dropped` must use up
    // less time than this, or the measured completion comes out late.
    double completesAfter;
};

// Builds five rows: medicine, headphones and the three foods. Each callback receives its rig as an
// argument, so the table can exist before any scene does; the food rows copy `k` because the loop
// variable is gone by the time they run.
std::vector<StepCase> stepCases() {
    std::vector<StepCase> cases;
    cases.push_back({"medicine", 1, [](CareRig& r) { r.pickMedicine(); },
                     [](Care_View& c) -> engine::Node* { return c.medicine; },
                     [](CareRig& r) {
                         // The carried medicine is hidden by a horizontal scale of 0, not by its
                         // visible flag, so the scale is what tells that it was put away.
                         EXPECT_FALSE(r.care->openLips->isVisible());
                         EXPECT_FLOAT_EQ(r.care->medicine->getScaleX(), 0.f);
                         EXPECT_EQ(r.care->medicineThumb->getOpacity(), 255);
                     },
                     [](CareRig& r) {
                         // The bottle snaps ten points above the glow's centre: 546.61 + 10 =
                         // 556.61.
                         EXPECT_TRUE(near(r.care->medicine->getPosition(), {228.44f, 556.61f}));
                         EXPECT_EQ(r.care->medicineThumb->getOpacity(), Care_View::kMedicineUsed);
                         // Two rounds of open-wait-close: the second opens in the frame
                         // the first closes, so the mouth stays open for 0.4 s.
                         r.g.advance(0.1);
                         // The samples fall 0.1, 0.25, 0.45 and 0.65 s after the drop. The second
                         // lies just past the 0.2 s change of rounds and the third just past the
                         // final close at 0.4 s.
                         EXPECT_TRUE(r.care->openLips->isVisible());
                         r.g.advance(0.15);
                         EXPECT_TRUE(r.care->openLips->isVisible());
                         r.g.advance(0.2);
                         EXPECT_FALSE(r.care->openLips->isVisible());
                         r.g.advance(0.2);
                         // At 0.65 s the step is 0.05 s from completing, so the scale only has to
                         // be near 0, within a wide 0.2.
                         EXPECT_NEAR(r.care->medicine->getScaleX(), 0.f, 0.2f);
                     },
                     0.7});
    cases.push_back({"headphones", 2, [](CareRig& r) { r.pickHeadphones(); },
                     [](Care_View& c) -> engine::Node* { return c.headphonesThumb; },
                     [](CareRig& r) {
                         EXPECT_EQ(r.care->headphonesThumb->getOpacity(), 255);
                         EXPECT_TRUE(near(r.care->headphonesThumb->getPosition(), r.care->shelfPosition()));
                     },
                     [](CareRig& r) {
                         // The tune replaces the background music on the same channel and does not
                         // loop, unlike "Bg_Music.mp3", which is expected to loop when it returns.
                         const engine::AudioCall music = r.lastMusic();
                         EXPECT_EQ(music.file, "twinkle.mp3");
                         EXPECT_FALSE(music.loop);
                         // Two sprites swap roles here: the thumb goes to scale 0 and the worn
                         // pair becomes visible.
                         EXPECT_FLOAT_EQ(r.care->headphonesThumb->getScaleX(), 0.f);
                         EXPECT_TRUE(r.care->headphonesWorn->isVisible());
                         // A fatal check, since the next lines go through the pointer. It returns
                         // from this callback only; the test body carries on.
                         ASSERT_NE(r.care->soundParticles, nullptr);
                         EXPECT_EQ(r.care->soundParticles->getPosition(), Vec2(367.f, 431.f));
                         // The notes share z 100 with the completion bursts, which is why `bursts`
                         // has to leave this node out by its pointer.
                         EXPECT_EQ(r.care->soundParticles->getLocalZOrder(), 100);
                     },
                     26.38});
    for (int k = 1; k <= 3; ++k) {
        cases.push_back({k == 1   ? "food 1"
                         : k == 2 ? "food 2"
                                  : "food 3",
                         3, [k](CareRig& r) { r.pickFood(k); },
                         [](Care_View& c) -> engine::Node* { return c.eatingFood; },
                         [](CareRig& r) {
                             // Letting go has to restore the whole bowl, both chopstick halves and
                             // all three foods, so that any food can be picked next.
                             EXPECT_FALSE(r.care->foodTaken);
                             EXPECT_FALSE(r.care->eatingFood->isVisible());
                             EXPECT_TRUE(r.care->chopsticksBack->isVisible());
                             EXPECT_TRUE(r.care->chopsticksFront->isVisible());
                             for (int f = 1; f <= 3; ++f)
                                 EXPECT_TRUE(r.care->foodItems[size_t(f)]->isVisible());
                         },
                         [k](CareRig& r) {
                             Care_View& c = *r.care;
                             // The food snaps four points above its resting place from the set-up:
                             // 581.55 + 4 = 585.55.
                             EXPECT_TRUE(near(c.eatingFood->getPosition(), {266.38f, 585.55f}));
                             // The tag holds the number of the chosen food, and the pictures
                             // expected below are named after the same number.
                             EXPECT_EQ(c.eatingFood->getTag(), k);
                             const std::string frames = "CareView_Food" + std::to_string(k) + "_Anim";
                             EXPECT_EQ(c.eatingFood->getImageName(), frames + "1.png");
                             // 0.2 s, then three picture changes 0.4 s apart lead from picture 1
                             // to picture 4, 1.4 s in all. The extra frame makes sure the last
                             // change has run.
                             r.g.advance(0.2 + 0.4 * 3 + kFrame);
                             EXPECT_EQ(c.eatingFood->getImageName(), frames + "4.png");
                             for (int f = 1; f <= 3; ++f)
                                 EXPECT_EQ(c.foodItems[size_t(f)]->isVisible(), f != k) << "the others stay";
                         },
                         2.4});
    }
    return cases;
}

// Each row gets a fresh rig, because a completed step cannot be played again. The tool is picked
// up twice: first let go short of the target, then dropped on it, which also shows that an undone
// pick-up leaves the step playable.
TEST(CareSteps, EachStepsDropUndoAndCompletionTimes) {
    for (const StepCase& s : stepCases()) {
        SCOPED_TRACE(s.name);
        CareRig rig;
        // A fatal check inside `playTo` only returns from `playTo`. The wrapper stops this test as
        // well, instead of letting it go on from the wrong step.
        ASSERT_NO_FATAL_FAILURE(rig.playTo(s.step));
        Care_View& c = *rig.care;
        // Long enough for the hand in either situation: the first hint comes 0.5 s after the scene
        // starts, and later ones 0.3 s after a completion.
        rig.g.advance(0.5);
        ASSERT_TRUE(c.handHint->isVisible());

        // A let-go short of the target undoes the pick-up; the hand is back 0.3 s later.
        s.pick(rig);
        // The pick-up acts within the touch itself, with no tick in between, so the newest button
        // sound carries the current time.
        EXPECT_EQ(rig.g.audio().plays("Button.mp3").back().time, rig.g.time());
        EXPECT_NE(c.activeTool, 0);
        EXPECT_FALSE(c.handHint->isVisible());
        EXPECT_TRUE(c.targetGlow->isVisible());
        rig.aside();
        EXPECT_TRUE(near(s.carried(c)->getPosition(), designPoint(600.f, 420.f), 0.01f));
        rig.lift();
        EXPECT_EQ(c.activeTool, 0);
        EXPECT_FALSE(c.targetGlow->isVisible());
        s.undone(rig);
        // If the hand never returned, `until` would give -1 and this comparison would fail too.
        EXPECT_NEAR(rig.until([&] { return c.handHint->isVisible(); }, 1.0), 0.3, kFrame);

        // The drop happens on the move that meets the target; the tool snaps.
        s.pick(rig);
        // The finger is still down after this move, yet the tool is already released. The step
        // number stays as it was, because the drop only starts the ending that completes the step
        // later.
        rig.ontoTarget();
        EXPECT_EQ(c.activeTool, 0);
        EXPECT_FALSE(c.targetGlow->isVisible());
        EXPECT_EQ(c.currentStep, s.step);
        const double dropped = rig.g.time();
        // The rest of the gesture, another move on the target and the lift, must neither drop the
        // tool again nor count as a let-go that undoes it.
        rig.ontoTarget();
        rig.lift();
        s.dropped(rig);
        ASSERT_GE(rig.untilStep(s.step + 1), 0.0);
        // Measured from the saved drop time and not from what `untilStep` returned, because the
        // checks in `dropped` have already advanced the clock, by about 1.42 s for a food.
        EXPECT_NEAR(rig.g.time() - dropped, s.completesAfter, kFrame);
        // Each completed step adds one burst, and earlier ones are still on the layer: after the
        // food step there are three.
        EXPECT_EQ(rig.bursts().size(), size_t(s.step));
        EXPECT_NEAR(rig.until([&] { return c.handHint->isVisible(); }, 1.0), 0.3, kFrame);
    }
}

// While the headphones are carried or worn the shelf offers nothing to take. The test follows them
// from pick-up through the whole tune until they are back in place.
TEST(CareSteps, HeadphonesAreTakenOnlyAtFullOpacityAndComeBackAfterTheTune) {
    CareRig rig;
    ASSERT_NO_FATAL_FAILURE(rig.playTo(2));
    Care_View& c = *rig.care;
    rig.pickHeadphones();
    EXPECT_EQ(c.headphonesThumb->getOpacity(), Care_View::kHeadphonesCarried);
    rig.ontoTarget();
    rig.lift();
    // Worn: the shelf is empty and its thumb cannot be taken again meanwhile.
    const size_t buttons = rig.g.audio().countPlays("Button.mp3");
    // A pick-up plays the button sound, so an unchanged count shows that the tap on the empty
    // shelf took nothing.
    rig.g.tap(rig.at(c.shelfPosition()));
    EXPECT_EQ(rig.g.audio().countPlays("Button.mp3"), buttons);
    // The tune's step lasts 26.38 s and `untilStep` gives up after 30 s by default, so a tune
    // longer by four seconds would need a larger limit here.
    ASSERT_GE(rig.untilStep(3), 0.0);
    // The step brings the looping music back and the headphones to the shelf.
    EXPECT_EQ(rig.lastMusic().file, "Bg_Music.mp3");
    EXPECT_TRUE(rig.lastMusic().loop);
    EXPECT_FLOAT_EQ(c.soundParticles->getScaleX(), 0.f);
    EXPECT_TRUE(near(c.headphonesThumb->getPosition(), c.shelfPosition()));
    // A quarter second covers the swap back: the worn pair has reached the shelf and shrunk to
    // nothing, and the thumb stands there at full scale.
    rig.g.advance(0.25);
    EXPECT_FLOAT_EQ(c.headphonesThumb->getScaleX(), 1.f);
    EXPECT_TRUE(near(c.headphonesWorn->getPosition(), c.shelfPosition()));
    EXPECT_FLOAT_EQ(c.headphonesWorn->getScaleX(), 0.f);
    // The glow is back at the mouth, where the food has to be dropped next.
    EXPECT_TRUE(near(c.targetGlow->getPosition(), {228.44f, 546.61f}));
}

// Only the parity of the draw matters: 4 gives one praise, 7 gives none. The burst appears at the
// spot the finished step aimed at, while the glow has moved on to the next step's spot.
TEST(CareSteps, CompletionBurstsWhereTheStepEndedAndPraisesOnAnEvenDraw) {
    struct Case {
        int step;
        uint32_t draw;
        Vec2 burst, glowAfter;
    };
    const Case cases[] = {
        {1, 4, {228.44f, 546.61f}, {367.f, 431.f}},
        {1, 7, {228.44f, 546.61f}, {367.f, 431.f}},
        {2, 2, {367.f, 431.f}, {228.44f, 546.61f}},
        {3, 9, {228.44f, 546.61f}, {367.f, 431.f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "step " << k.step << " draw " << k.draw);
        CareRig rig;
        ASSERT_NO_FATAL_FAILURE(rig.playTo(k.step));
        // Both counts are taken after `playTo`, whose own completions burst and may praise on
        // draws nobody scripted.
        const size_t before = praises(rig);
        const size_t particles = rig.g.audio().countPlays("Particle.mp3");
        // Scripted only now, so that an earlier completion cannot use up the value.
        rig.g.random().scriptOne(k.draw);
        if (k.step == 1) rig.giveMedicine();
        if (k.step == 2) rig.putOnHeadphones();
        if (k.step == 3) rig.feed(2);
        ASSERT_GE(rig.untilStep(k.step + 1), 0.0);
        EXPECT_EQ(praises(rig) - before, k.draw % 2 == 0 ? 1u : 0u);
        EXPECT_EQ(rig.g.audio().countPlays("Particle.mp3") - particles, 1u);
        // Fatal, because `back()` on an empty vector is undefined. The last entry is the newest
        // burst; those of earlier steps come before it.
        ASSERT_FALSE(rig.bursts().empty());
        EXPECT_TRUE(near(rig.bursts().back()->getPosition(), k.burst));
        EXPECT_TRUE(near(rig.care->targetGlow->getPosition(), k.glowAfter));
    }
}

// The sound is followed by its id in two endings: its timed stop, and the back key pressed while
// it still plays. In both, exactly this sound must be stopped and nothing played after it.
TEST(CareSteps, TheEatingCueStopsItsOwnSoundAndNoOther) {
    enum End { RunsOut, BackKey };
    for (End end : {RunsOut, BackKey}) {
        SCOPED_TRACE(end == RunsOut ? "runs out" : "back key");
        CareRig rig;
        ASSERT_NO_FATAL_FAILURE(rig.playTo(3));
        rig.g.random().scriptOne(0);  // the completion praises too
        rig.feed(3);
        const double dropped = rig.g.time();
        auto& audio = rig.g.audio();
        ASSERT_GE(rig.until([&] { return audio.countPlays("Eating Chips.mp3") == 1; }, 1.0), 0.0);
        const engine::AudioCall cue = audio.plays("Eating Chips.mp3").front();
        // The sound starts 0.2 s after the drop, not with it.
        EXPECT_NEAR(cue.time - dropped, 0.2, kFrame);
        EXPECT_FALSE(cue.loop);
        if (end == BackKey) {
            // About 1.2 s after the drop, so before the step completes at 2.4 s and before the
            // timed stop at 3.4 s.
            rig.g.advance(1.0);
            rig.g.backKey();
        }
        // Long enough to pass the 3.4 s mark in both endings, so a timed stop left over after the
        // back key would show up as well.
        rig.g.advance(4.0);
        std::set<unsigned> stopped;
        for (const auto& c : audio.calls())
            if (c.what == "stopEffect" && c.time > dropped) stopped.insert(c.id);
        // Only single `stopEffect` calls are collected. The back key's `stopAllEffects` is
        // recorded under another name and would not satisfy this.
        EXPECT_EQ(stopped.count(cue.id), 1u);
        // Everything played after the cue (the praise, the burst, the button)
        // is left alone: ids are never reused.
        for (const auto& c : audio.calls())
            if (c.what == "playEffect" && c.id > cue.id) {
                EXPECT_EQ(stopped.count(c.id), 0u) << c.file;
            }
        if (end == RunsOut) {
            for (const auto& c : audio.calls())
                if (c.what == "stopEffect" && c.id == cue.id) {
                    // From 0.2 s to 3.4 s the sound lasts 3.2 s, one second beyond the completion,
                    // so the praise begins while it is still playing and could be hit by a wrong
                    // id.
                    EXPECT_NEAR(c.time - dropped, 3.4, kFrame);
                }
        }
    }
}

TEST(CareSteps, TheMedicineCannotBeGivenTwice) {
    CareRig rig;
    Care_View& c = *rig.care;
    rig.giveMedicine();
    const size_t buttons = rig.g.audio().countPlays("Button.mp3");
    // Inside the 0.7 s before the step completes the dimmed thumb is no
    // longer a medicine to give.
    rig.g.advance(0.2);
    // A repeat attempt 0.2 s after the first dose, while `currentStep` is still 1. The step number
    // alone therefore cannot refuse it.
    rig.pickMedicine();
    EXPECT_EQ(rig.g.audio().countPlays("Button.mp3"), buttons);
    EXPECT_EQ(c.activeTool, 0);
    rig.ontoTarget();
    rig.lift();
    // Now 1.7 s after the first dose. A second one, taken at 0.2 s, would have completed by 0.9 s
    // and pushed the step to 3.
    rig.g.advance(1.5);
    EXPECT_EQ(c.currentStep, 2) << "the headphones step is still to come";
    EXPECT_EQ(rig.bursts().size(), 1u);
    EXPECT_EQ(c.soundParticles, nullptr);
    EXPECT_EQ(rig.lastMusic().file, "Bg_Music.mp3");

    // A completion at step 2 before the headphones were worn touches no notes.
    c.ToolComplet();
    EXPECT_EQ(c.currentStep, 3);
}

// Where the headphones step stands when the player leaves.
enum class Tune { NotYet, Playing, Done };

// Plays to step 3 for `Done`, otherwise to step 2, where `Playing` also puts the headphones on and
// lets 5 of the tune's 26.38 s pass. A fatal failure returns from here only, so the caller wraps
// the call again.
void reach(CareRig& rig, Tune tune) {
    ASSERT_NO_FATAL_FAILURE(rig.playTo(tune == Tune::Done ? 3 : 2));
    if (tune == Tune::Playing) {
        rig.putOnHeadphones();
        rig.g.advance(5.0);
    }
}

TEST(CareSteps, LeavingWhileTheTuneStandsInBringsTheBackgroundMusicBack) {
    enum class Way { BackKey, LevelItem };
    struct Case {
        const char* name;
        Tune tune;
        Way way;
        size_t restarts;  // "Bg_Music.mp3" plays from the leaving on
    };
    // One restart is expected only while the tune has taken the music's place. In the other states
    // "Bg_Music.mp3" is already playing, and another play call would start it from the beginning.
    const Case cases[] = {
        {"back key before the headphones", Tune::NotYet, Way::BackKey, 0},
        {"back key during the tune", Tune::Playing, Way::BackKey, 1},
        {"back key after the step", Tune::Done, Way::BackKey, 0},
        {"Level item during the tune", Tune::Playing, Way::LevelItem, 1},
        {"Level item before the headphones", Tune::NotYet, Way::LevelItem, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CareRig rig;
        ASSERT_NO_FATAL_FAILURE(reach(rig, k.tune));
        // Taken after `reach`, so the restart made by a normally completed step is not counted as
        // part of the leaving.
        const size_t before = rig.g.audio().countPlays("Bg_Music.mp3");
        if (k.way == Way::BackKey) {
            rig.g.backKey();
        } else {
            SettingPannel& panel = *rig.care->settingPanel;
            rig.g.tap(rig.on(*panel.settingButton));
            // Gives the panel time to open before its Level item is tapped.
            rig.g.advance(1.2);
            rig.g.tap(rig.on(*panel.levelItem));
        }
        // Waits for the transition to end as well, so that play calls made while the scenes change
        // are in the count.
        ASSERT_GE(
            rig.until(
                [&] { return rig.g.layer<Level_Screen>() != nullptr && !rig.g.director().isTransitioning(); },
                3.0),
            0.0);
        EXPECT_EQ(rig.g.audio().countPlays("Bg_Music.mp3") - before, k.restarts);
        EXPECT_EQ(rig.g.audio().currentMusic(), "Bg_Music.mp3");
        EXPECT_TRUE(rig.lastMusic().loop);
        EXPECT_TRUE(rig.g.audio().isBackgroundMusicPlaying());
    }
}

TEST(CareSteps, WithMusicSwitchedOffTheTuneAndTheMusicAfterItStaySilent) {
    enum class End { StepCompletes, BackKey };
    for (End end : {End::StepCompletes, End::BackKey}) {
        // 1 means off. The rig resets the switch to 0 first, so it has to be set in the callback,
        // which runs after that and before the scene is built.
        CareRig rig([](GameHarness&) { MusicOnOff = 1; });
        auto& audio = rig.g.audio();
        ASSERT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.f);
        ASSERT_NO_FATAL_FAILURE(rig.playTo(2));
        rig.putOnHeadphones();
        // Switched off means volume 0, not skipped calls: the tune is still the current music,
        // only silent. The same holds for the background music that follows it.
        EXPECT_EQ(audio.currentMusic(), "twinkle.mp3");
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.f);
        if (end == End::StepCompletes) {
            ASSERT_GE(rig.untilStep(3), 0.0);
        } else {
            rig.g.advance(3.0);
            rig.g.backKey();
            rig.g.tick();
        }
        EXPECT_EQ(audio.currentMusic(), "Bg_Music.mp3");
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.f);
    }
}

// The touch ids decide: finger 0 holds the tool, and whatever finger 1 does must leave its
// position, the glow and the hint alone.
TEST(CareSteps, ASecondFingerNeitherTakesTheToolOverNorEndsTheDrag) {
    for (const StepCase& s : stepCases()) {
        // One food is enough here, since the three rows differ only in the food's number.
        if (std::string(s.name) == "food 2" || std::string(s.name) == "food 3") continue;
        SCOPED_TRACE(s.name);
        CareRig rig;
        ASSERT_NO_FATAL_FAILURE(rig.playTo(s.step));
        Care_View& c = *rig.care;
        s.pick(rig);
        rig.aside();
        const int tool = c.activeTool;
        const Vec2 held = s.carried(c)->getPosition();
        const size_t buttons = rig.g.audio().countPlays("Button.mp3");

        // A second finger lands on the tools and on the target and lifts.
        for (engine::Sprite* other : {c.medicineThumb, c.headphonesThumb, c.foodItems[2], c.bookThumb}) {
            rig.g.touchDown(rig.on(*other), 1);
            // A drop happens on a move that meets the target, so a move wrongly credited to the
            // carrying finger would end the drag right here.
            rig.ontoTarget(1);
            EXPECT_TRUE(near(s.carried(c)->getPosition(), held));
            rig.g.touchUp(rig.at(c.targetGlow->getPosition()), 1);
        }
        // Longer than the 0.3 s after which a let-go brings the hand back, so a lift mistaken for
        // the first finger's would be seen.
        rig.g.advance(0.5);
        EXPECT_EQ(c.activeTool, tool);
        EXPECT_TRUE(c.targetGlow->isVisible());
        EXPECT_EQ(rig.g.audio().countPlays("Button.mp3"), buttons);
        EXPECT_FALSE(c.handHint->isVisible()) << "no let-go, so no new hint";

        // The first finger still carries the tool and drops it.
        rig.ontoTarget();
        EXPECT_EQ(c.activeTool, 0);
        rig.lift();
        EXPECT_GE(rig.untilStep(s.step + 1), 0.0);
    }
}

// Covers each stage from the first wait to the end panel, in mid-drag and in mid-animation too,
// since every one has its own timers and sounds running when the key is pressed.
TEST(CareSteps, BackKeyInEveryStateLeavesAtOnceForTheLevelSelection) {
    struct Case {
        const char* name;
        std::function<void(CareRig&)> reach;
    };
    const Case cases[] = {
        {"waiting for the medicine", [](CareRig& r) { r.g.advance(1.0); }},
        {"carrying the medicine",
         [](CareRig& r) {
             r.pickMedicine();
             r.aside();
         }},
        {"medicine given",
         [](CareRig& r) {
             // Dropped but not lifted, so the finger is still down when the back key comes.
             r.pickMedicine();
             r.ontoTarget();
             r.g.advance(0.3);
         }},
        {"carrying the headphones",
         [](CareRig& r) {
             r.playTo(2);
             r.pickHeadphones();
             r.aside();
         }},
        {"the tune plays",
         [](CareRig& r) {
             r.playTo(2);
             r.putOnHeadphones();
             r.g.advance(2.0);
         }},
        {"carrying a food",
         [](CareRig& r) {
             r.playTo(3);
             r.pickFood(3);
             r.aside();
         }},
        {"eating",
         [](CareRig& r) {
             r.playTo(3);
             r.feed(1);
             r.g.advance(1.0);
         }},
        {"waiting for the book", [](CareRig& r) { r.playTo(4); }},
        {"tattoo page", [](CareRig& r) { r.playTo(5); }},
        {"colour page", [](CareRig& r) { r.playToColours(2, 4); }},
        {"closing",
         [](CareRig& r) {
             r.playToColours(2, 4);
             r.g.tap(r.on(*r.care->panelButton));
             // Half a second after the tap the closing is still under way; the next row waits 2 s
             // and finds the end panel.
             r.g.advance(0.5);
         }},
        {"end panel",
         [](CareRig& r) {
             r.playToColours(2, 4);
             r.g.tap(r.on(*r.care->panelButton));
             r.g.advance(2.0);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CareRig rig;
        ASSERT_NO_FATAL_FAILURE(k.reach(rig));
        auto& audio = rig.g.audio();
        const size_t from = audio.calls().size();
        rig.g.backKey();
        rig.g.backKey();  // the second press no longer reaches the layer
        // Fatal, because the next lines index the two calls that follow `from`.
        ASSERT_GE(audio.calls().size(), from + 2);
        // The order matters: stopping all effects after the button sound would cut that sound off
        // too.
        EXPECT_EQ(audio.calls()[from].what, "stopAllEffects");
        EXPECT_EQ(audio.calls()[from + 1].file, "Button.mp3");
        const unsigned button = audio.calls()[from + 1].id;
        size_t buttonsAfter = 0;
        for (size_t i = from; i < audio.calls().size(); ++i)
            buttonsAfter += audio.calls()[i].file == "Button.mp3";
        EXPECT_EQ(buttonsAfter, 1u);
        rig.g.tick();
        EXPECT_NE(rig.g.layer<Level_Screen>(), nullptr);
        // A depth of 1 shows that the level selection replaced the care scene and was not stacked
        // on top of it.
        EXPECT_EQ(rig.g.director().sceneStackDepth(), 1u);
        EXPECT_EQ(audio.currentMusic(), "Bg_Music.mp3");
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        // Outlasts the eating sound's timed stop, 3.4 s after its drop, so a late stop that hit
        // the button sound by mistake would be recorded.
        rig.g.advance(4.0);
        for (size_t i = from; i < audio.calls().size(); ++i)
            if (audio.calls()[i].what == "stopEffect") {
                EXPECT_NE(audio.calls()[i].id, button);
            }
    }
}

}  // namespace
