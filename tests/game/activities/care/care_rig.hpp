#pragma once
// The care activity on the game harness after a real launch (the background
// music and the settings panel's volumes are the game's own), with helpers
// that play its steps as a finger would: touches in view coordinates, time in
// frames.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/particle_system.hpp"
#include "game/activities/care/care_view.hpp"
#include "game/app/globals.hpp"
#include "game/app/layout.hpp"
#include "game/kit/setting_pannel.hpp"
#include "game/screens/level_screen.hpp"
#include "tests/game/game_harness.hpp"

struct CareRig {
    static constexpr double kFrame = 1.0 / 60.0;

    // `before` runs just before the scene is built (to script random numbers
    // or set a switch).
    explicit CareRig(const std::function<void(GameHarness&)>& before = {}) {
        LevelNo = 2;
        SoundOnOff = 0;
        MusicOnOff = 0;
        if (before) before(g);
        g.director().replaceScene(&Care_View::scene);
        start = g.time();
        g.tick();
        care = g.layer<Care_View>();
    }
    ~CareRig() { MusicOnOff = 0; }

    // Seconds since the scene started (its first frame ran in the constructor).
    double sinceStart() const { return g.time() - start; }
    engine::Vec2 at(engine::Vec2 layerPoint) const { return g.viewOf(*care, layerPoint); }
    engine::Vec2 at(float x, float y) const { return at(designPoint(x, y)); }
    // Where a finger lands to hit a node.
    engine::Vec2 on(const engine::Node& node) const { return g.viewOfBox(node); }

    // Ticks until `done` holds; the seconds that took, or -1 past `limit`.
    double until(const std::function<bool()>& done, double limit = 30.0) {
        for (double t = 0; t <= limit + kFrame / 2; t += kFrame) {
            if (done()) return t;
            g.tick();
        }
        return -1;
    }
    double untilStep(int step, double limit = 30.0) {
        return until([&] { return care->currentStep == step; }, limit);
    }

    // The steps' pick-ups and drops: down on the tool, one move onto its target.
    void pickMedicine(int id = 0) { g.touchDown(on(*care->medicineThumb), id); }
    void pickHeadphones(int id = 0) { g.touchDown(on(*care->headphonesThumb), id); }
    void pickFood(int k, int id = 0) { g.touchDown(on(*care->foodItems[size_t(k)]), id); }
    void ontoTarget(int id = 0) { g.touchMove(at(care->targetGlow->getPosition()), id); }
    // Away from the target but still on the screen, for a let-go short of it.
    void aside(int id = 0) { g.touchMove(at(600.f, 420.f), id); }
    void lift(int id = 0) { g.touchUp(at(600.f, 420.f), id); }

    void giveMedicine() {
        pickMedicine();
        ontoTarget();
        lift();
    }
    void putOnHeadphones() {
        pickHeadphones();
        ontoTarget();
        lift();
    }
    void feed(int k) {
        pickFood(k);
        ontoTarget();
        lift();
    }
    // Plays on from the current step to `step`: 2 after the medicine, 3 after
    // the headphones, 4 after the food, 5 with the tattoo page ready to choose.
    void playTo(int step) {
        if (step >= 2 && care->currentStep < 2) {
            giveMedicine();
            ASSERT_GE(untilStep(2), 0.0);
        }
        if (step >= 3 && care->currentStep < 3) {
            putOnHeadphones();
            ASSERT_GE(untilStep(3), 0.0);
        }
        if (step >= 4 && care->currentStep < 4) {
            feed(1);
            ASSERT_GE(untilStep(4), 0.0);
        }
        if (step >= 5 && care->currentStep < 5) {
            g.tap(on(*care->bookThumb));
            ASSERT_GE(until([&] { return thumbsReady(care->tattooThumbs); }), 0.0);
        }
    }
    bool thumbsReady(const std::array<engine::Sprite*, 6>& thumbs) const {
        for (int i = 1; i <= 5; ++i)
            if (thumbs[size_t(i)]->numberOfRunningActions() > 0 || thumbs[size_t(i)]->getScaleX() == 0.f)
                return false;
        return true;
    }
    // On the colour page with colour `colour` chosen over tattoo `tattoo`.
    void playToColours(int tattoo = 1, int colour = 0) {
        playTo(5);
        g.tap(on(*care->tattooThumbs[size_t(tattoo)]));
        ASSERT_GE(until([&] { return care->panelButton->numberOfRunningActions() == 0; }), 0.0);
        g.tap(on(*care->panelButton));
        ASSERT_GE(until([&] { return thumbsReady(care->sprayThumbs); }), 0.0);
        ASSERT_GE(until([&] { return care->panelButton->numberOfRunningActions() == 0; }), 0.0);
        if (colour > 0) {
            g.tap(on(*care->sprayThumbs[size_t(colour)]));
            ASSERT_GE(until([&] { return care->sprayThumbs[size_t(colour)]->numberOfRunningActions() == 0; }),
                      0.0);
        }
    }

    // The completion bursts so far: particle systems at z 100 other than the
    // headphones' notes.
    std::vector<engine::Node*> bursts() const {
        std::vector<engine::Node*> out;
        for (engine::Node* c : care->getChildren())
            if (dynamic_cast<engine::ParticleSystem*>(c) && c->getLocalZOrder() == 100 &&
                c != care->soundParticles)
                out.push_back(c);
        return out;
    }
    // The last background-music call, or an empty one.
    engine::AudioCall lastMusic() const {
        engine::AudioCall last{};
        for (const auto& c : g.audio().calls())
            if (c.what == "playBackgroundMusic") last = c;
        return last;
    }

    mutable GameHarness g;
    Care_View* care = nullptr;
    double start = 0;
};
