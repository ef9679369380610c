#pragma once
// The colouring book alone in the running scene, on the game harness (no launch:
// the globals the launch would set are set here, so each test picks its own).
#include <functional>
#include <memory>

#include "game/activities/colouring/playarea.hpp"
#include "game/app/globals.hpp"
#include "game/kit/ve_scroll_view.hpp"
#include "tests/game/game_harness.hpp"

struct PlayareaRig {
    // squeezed: the wide-screen branch the launch selects (layer X 0.85).
    // `before` runs just before the scene is built (to script random numbers).
    explicit PlayareaRig(bool squeezed = true, const std::function<void(GameHarness&)>& before = {})
        : harness(options()) {
        isIphone5 = squeezed;
        iphoneX = 100;
        harness.log().setEcho(false);
        if (before) before(harness);
        harness.director().runWithScene(Playarea::scene());
        harness.tick();
        book = harness.layer<Playarea>();
    }
    ~PlayareaRig() { isScrool = false; }

    static GameHarness::Options options() {
        GameHarness::Options o;
        o.launch = false;
        return o;
    }
    // Where a touch lands on a point of the book's own space.
    engine::Vec2 at(float x, float y) const { return harness.viewOf(*book, {x, y}); }
    engine::Vec2 at(engine::Vec2 p) const { return harness.viewOf(*book, p); }
    engine::RecordingRenderTarget& paint() { return *book->canvas->recording(); }
    // Centre of pencil i in the book's space.
    engine::Vec2 pencilCentre(int i) const {
        const engine::Node* cell = book->pencils[static_cast<size_t>(i)];
        return book->convertToNodeSpace(cell->getParent()->convertToWorldSpace(cell->getPosition()));
    }

    GameHarness harness;
    Playarea* book = nullptr;
};
