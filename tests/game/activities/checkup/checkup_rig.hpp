#pragma once
// The check-up on the game harness, played as a child would: touches in view
// coordinates, time in frames. Helpers pick a tool up at its thumb, carry it
// toward a point in moves one frame apart, pump the cuff, scrub with the
// scanner, and play the steps before the one a test is about.
#include <functional>
#include <string>

#include "engine/audio/recording_audio_engine.hpp"
#include "engine/core/director.hpp"
#include "game/activities/baby_scan/baby_view.hpp"
#include "game/activities/checkup/check_up_view.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "tests/game/game_harness.hpp"

// True while a looped play of `file` has been neither stopped by id nor by a
// stop of all effects.
inline bool loopPlaying(const engine::RecordingAudioEngine& audio, const std::string& file) {
    bool playing = false;
    unsigned id = 0;
    for (const engine::AudioCall& c : audio.calls()) {
        if (c.what == "playEffect" && c.file == file && c.loop) {
            playing = true;
            id = c.id;
        } else if (c.what == "stopAllEffects" || (c.what == "stopEffect" && c.id == id)) {
            playing = false;
        }
    }
    return playing;
}

// A node that reports its destruction: hung on a screen, it tells whether the
// screen is gone with everything it had scheduled and running.
class GoneFlag : public engine::Node {
public:
    explicit GoneFlag(bool& gone) : gone_(gone) { gone_ = false; }
    ~GoneFlag() override { gone_ = true; }

private:
    bool& gone_;
};

// Plays a check-up that runs on a harness.
class CheckUpPlay {
public:
    CheckUpPlay(GameHarness& harness, CheckUp_View* view) : g(harness), cu(view) {}

    // Where a finger lands on a point of the check-up layer.
    engine::Vec2 at(engine::Vec2 layerPoint) const { return g.viewOf(*cu, layerPoint); }
    engine::Vec2 thumb(int step) const { return at(cu->toolHomes[size_t(step)]); }
    engine::Vec2 target(int step) const { return at(CheckUp_View::targetOf(step)); }

    // Ticks until `done` holds (checked before each frame); the frames taken,
    // or -1 past `limit` frames.
    int framesUntil(const std::function<bool()>& done, int limit = 1200) {
        for (int f = 0; f <= limit; ++f) {
            if (done()) return f;
            g.tick();
        }
        return -1;
    }
    // Thumb `step` is fully lit and takes a touch.
    bool lit(int step) const {
        const engine::Sprite* t = cu->toolThumbs[size_t(step)];
        return t->getOpacity() == 255 && t->numberOfRunningActions() == 0 && cu->currentStep == step;
    }
    bool waitLit(int step) {
        return framesUntil([&] { return lit(step); }) >= 0;
    }

    // Down on the thumb, then `moves` moves one frame apart on the straight
    // line toward `to`, stopping early once the tool was dropped (the finger
    // stays down). True when it was dropped.
    bool carry(int step, engine::Vec2 to, int moves = 12, int id = 0) {
        const engine::Vec2 from = thumb(step);
        g.touchDown(from, id);
        const bool carried = cu->activeTool == step;
        for (int i = 1; i <= moves; ++i) {
            g.tick();
            g.touchMove(from + (to - from) * (float(i) / float(moves)), id);
            if (carried && cu->activeTool == 0) return true;
        }
        return false;
    }
    bool drop(int step, int id = 0) {
        const bool dropped = carry(step, target(step), 12, id);
        g.touchUp(target(step), id);
        return dropped;
    }
    void pump() {
        g.tap(at(cu->bpCuff->getPosition()));
        g.tick();
    }
    void pumpWhenReady() {
        framesUntil([&] { return cu->bpCuff->numberOfRunningActions() == 0; });
        pump();
    }
    // `count` scan moves over the target, each once the previous fade is over
    // (so each is accepted while the step runs), with the scanner carried.
    void scrub(int count, int id = 0) {
        for (int i = 0; i < count; ++i) {
            const engine::Vec2 jiggle{i % 2 ? 3.f : -3.f, 0.f};
            g.touchMove(target(7) + jiggle, id);
            g.tick(6);
        }
    }
    // Plays step `step` to its completion (the next step's ToolComplet aside).
    void complete(int step) {
        waitLit(step);
        if (step == CheckUp_View::kLastStep) {
            carry(7, target(7));
            while (cu->currentStep == 7 && cu->activeTool == 7) scrub(1);
            g.touchUp(target(7));
            framesUntil([&] { return cu->currentStep == CheckUp_View::kAllDone; });
            return;
        }
        drop(step);
        if (step == 5)
            for (int p = 0; p < 3; ++p) pumpWhenReady();
        framesUntil([&] { return cu->currentStep == step + 1; });
    }
    // Plays every step before `step`, then waits for its thumb to light.
    void playTo(int step) {
        for (int s = 1; s < step && s <= CheckUp_View::kLastStep; ++s) complete(s);
        if (step <= CheckUp_View::kLastStep) waitLit(step);
    }

    GameHarness& g;
    CheckUp_View* cu = nullptr;
};

struct HarnessHolder {
    explicit HarnessHolder(const GameHarness::Options& o) : harness(o) {}
    GameHarness harness;
};

// The check-up alone in the running scene, on a harness of its own.
class CheckUpRig : private HarnessHolder, public CheckUpPlay {
public:
    // `before` runs just before the scene is built (to script random numbers).
    explicit CheckUpRig(const std::function<void(GameHarness&)>& before = {})
        : HarnessHolder(options()), CheckUpPlay(harness, nullptr) {
        LevelNo = 1;
        SoundOnOff = 0;
        MusicOnOff = 0;
        if (before) before(g);
        g.director().replaceScene(&CheckUp_View::scene);
        g.tick();
        cu = g.layer<CheckUp_View>();
    }
    static GameHarness::Options options() {
        GameHarness::Options o;
        o.seed = 3;
        return o;
    }
};
