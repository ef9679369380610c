// The engine's CPU per frame, GL excluded: walking the scene and handing its
// draws to the renderer (transforms, texture look-ups, batching), up to the
// flush. The baseline is the least that work can cost: copying the very
// vertices and indices the renderer ends up with into buffers of their own,
// checked byte for byte against the renderer's. Each timed iteration walks
// the scene kRepeats times into one batch (and the baseline copies as many
// frames' worth), so both run warm and well above the clock's resolution.
//
// Instructions per draw (the figure the README gives) come from callgrind on
// the measured function alone, drawSceneOnce: scripts/draw-instructions. The
// screens' averages count a waves mesh or a particle system as one draw and
// include nodes that draw nothing; PlainSprites holds only plain sprites (the
// title's images, each its own node under one layer, moved, scaled and some
// turned), so its figure is what one plain sprite costs, visit and all.
// MovingSprites are the same sprites moved before every draw (a point to the
// right each time, back every 32 draws): what a sprite that moves costs, its
// transform and quad made again. TitleUpdating is the title with its update
// step (a director tick) before every draw: its actions move what they move.
// The moving and the update run between the counted draws, outside the
// figure and the timing. The Recorded cases draw the way the hosts do
// (drawSceneRecordedOnce, counted with drawSceneOnce): PlainSpritesRecorded a
// still frame (compared, nothing handed on), MovingSpritesRecorded one whose
// every sprite moved (compared, every draw handed on).
//
//   LP_NUM_THREADS=2 build/release/bench/tw_draw_bench
#include <benchmark/benchmark.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/game_screens.hpp"
#include "bench/gl_replay.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/screens/main_screen.hpp"

namespace tw_bench {

// Kept out of line: callgrind counts exactly this (--toggle-collect).
__attribute__((noinline)) void drawSceneOnce(GameRig& rig) {
    rig.director().drawFrame(rig.renderer());
}

// The same as the hosts draw a frame into a picture they keep (FrameRedraw,
// without its beginFrame and endFrame): recorded, compared with the last
// frame's draws, and the draws handed to the renderer when anything changed.
__attribute__((noinline)) void drawSceneRecordedOnce(GameRig& rig, engine::DrawList& frame,
                                                     engine::DrawList& last) {
    rig.director().drawFrame(frame);
    if (frame.changeFrom(last, rig.director().getWinSize()).any) frame.replay(rig.renderer());
    std::swap(frame, last);
    frame.clear();
}

}  // namespace tw_bench

namespace {

using tw_bench::GameRig;

constexpr int kRepeats = 16;

std::unique_ptr<engine::Scene> plainSprites() {
    static const char* const kImages[] = {
        "MainScreenBG.png",
        "Title_Panel.png",
        "Character_body.png",
        "Character_back_hair.png",
        "Character_front_hand.png",
        "Character_Hand2.png",
        "Character_eyeclose.png",
        "Character_open_lips.png",
        "char_part.png",
        "Chair2.png",
        "ChackUp_Clothuse.png",
        "Title_part1.png",
        "Title_part2.png",
        "Title_part3.png",
        "Title_part4.png",
        "Title_Tidewyn.png",
        "Title_Vaskel.png",
        "Title_Checkup.png",
        "Main_Play.png",
        "Main_More.png",
    };
    auto scene = engine::Scene::create();
    auto* layer = scene->addChild(engine::Node::create());
    // Each image once: a sprite per image, as the screens have them.
    int k = 0;
    for (const char* image : kImages) {
        auto* s = layer->addChild(engine::Sprite::create(image), k % 3);
        s->setPosition(100.f + float(k * 37 % 820), 80.f + float(k * 53 % 600));
        s->setScale(k % 2 ? 0.5f : 0.8f, k % 2 ? 0.5f : 0.75f);
        if (k % 5 == 0) s->setRotation(float(k * 7 % 40) - 20.f);
        ++k;
    }
    return scene;
}

struct Copy {
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
};

// What changes the scene between two draws (null: nothing), and whether the
// draws then still send as many vertices (an update may add a particle).
struct Change {
    std::function<void(GameRig&)> apply;
    bool sameVertices = true;
    // Drawn as the hosts draw (drawSceneRecordedOnce).
    bool recorded = false;
};

void moveSprites(GameRig& rig, int step) {
    const float dx = step % 32 == 0 ? -31.f : 1.f;
    for (engine::Node* layer : rig.director().getRunningScene()->getChildren())
        for (engine::Node* s : layer->getChildren()) s->setPosition(s->getPosition() + engine::Vec2{dx, 0.f});
}

void drawCpu(benchmark::State& state, const tw_bench::GameScreen& screen, const Change& change) {
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    // TW_BENCH_DRAWN: fewer frames drawn on the way there (under callgrind
    // the software rasteriser is the slow part of the run).
    const char* drawn = std::getenv("TW_BENCH_DRAWN");
    tw_bench::showScreen(rig, screen, drawn ? std::atoi(drawn) : -1);
    engine::GlRenderer& renderer = rig.renderer();
    const auto begin = [&] {
        renderer.beginFrame(rig.window(), GameRig::kW, GameRig::kH, rig.director().getWinSize());
    };
    // Under callgrind (scripts/draw-instructions) only what follows is
    // instrumented: getting here runs at the speed of the plain program.
    CALLGRIND_START_INSTRUMENTATION;
    begin();
    tw_bench::drawSceneOnce(rig);
    const Copy expected{{renderer.pendingVertices().begin(), renderer.pendingVertices().end()},
                        {renderer.pendingIndices().begin(), renderer.pendingIndices().end()}};
    renderer.endFrame();
    Copy copy;
    copy.vertices.reserve(expected.vertices.size() * kRepeats);
    copy.indices.reserve(expected.indices.size() * kRepeats);
    const auto copyFrames = [&](int frames) {
        copy.vertices.clear();
        copy.indices.clear();
        for (int k = 0; k < frames; ++k) {
            copy.vertices.insert(copy.vertices.end(), expected.vertices.begin(), expected.vertices.end());
            copy.indices.insert(copy.indices.end(), expected.indices.begin(), expected.indices.end());
        }
        benchmark::DoNotOptimize(copy.vertices.data());
        benchmark::DoNotOptimize(copy.indices.data());
    };
    copyFrames(1);
    const bool same = copy.vertices.size() == expected.vertices.size() &&
                      std::memcmp(copy.vertices.data(), expected.vertices.data(),
                                  expected.vertices.size() * sizeof(engine::Vertex)) == 0 &&
                      copy.indices == expected.indices;
    if (!same) return state.SkipWithError("the baseline's vertices differ");

    tw_bench::CaptureSink capture;
    rig.director().drawFrame(capture);
    // The first frame fills what later frames keep, and the renderer's
    // storage grows to a batch of kRepeats frames once: counted are the
    // frames drawn after a round of those.
    // The frames of one iteration, each changed first when the case changes.
    engine::DrawList frame(true), last(true);
    const auto drawOnce = [&] {
        if (change.recorded)
            tw_bench::drawSceneRecordedOnce(rig, frame, last);
        else
            tw_bench::drawSceneOnce(rig);
    };
    const auto drawFrames = [&] {
        if (!change.apply) {
            return tw_bench::secondsOf([&] {
                for (int k = 0; k < kRepeats; ++k) drawOnce();
            });
        }
        double s = 0.0;
        for (int k = 0; k < kRepeats; ++k) {
            change.apply(rig);
            s += tw_bench::secondsOf(drawOnce);
        }
        return s;
    };
    begin();
    drawFrames();
    renderer.endFrame();
    CALLGRIND_ZERO_STATS;
    size_t frames = 0;
    tw_bench::interleave(
        state,
        [&] {
            begin();
            const double s = drawFrames();
            // An update may change what draws (a particle more or less).
            // A still frame recorded hands nothing on.
            const size_t handedOn = change.recorded && !change.apply ? 0 : kRepeats;
            const bool equal = !change.sameVertices ||
                               renderer.pendingVertices().size() == expected.vertices.size() * handedOn;
            renderer.endFrame();
            renderer.finish();
            if (!equal) state.SkipWithError("a frame drew other vertices");
            frames += kRepeats;
            return s;
        },
        [&] { copyFrames(kRepeats); });
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["draws"] = static_cast<double>(capture.draws.size());
    state.counters["vertices"] = static_cast<double>(expected.vertices.size());
    state.counters["frames"] = static_cast<double>(frames);
}

const bool kRegistered = [] {
    // TW_BENCH_ITERATIONS: fewer frames under callgrind.
    const char* n = std::getenv("TW_BENCH_ITERATIONS");
    const int iterations = n && std::atoi(n) > 0 ? std::atoi(n) : 300;
    static const tw_bench::GameScreen kPlain{"PlainSprites", &plainSprites, 3, nullptr};
    static const tw_bench::GameScreen kMoving{"MovingSprites", &plainSprites, 3, nullptr};
    static const tw_bench::GameScreen kTitle{"TitleUpdating", &Main_Screen::scene, 150, nullptr};
    const auto add = [iterations](const tw_bench::GameScreen& s, Change change = {}) {
        benchmark::RegisterBenchmark((std::string("BM_DrawCpu/") + s.name).c_str(),
                                     [&s, change](benchmark::State& state) { drawCpu(state, s, change); })
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(iterations);
    };
    for (const tw_bench::GameScreen& s : tw_bench::gameScreens()) add(s);
    add(kPlain);
    add(kMoving, {[step = 0](GameRig& rig) mutable { moveSprites(rig, ++step); }, true});
    add(kTitle, {[](GameRig& rig) { rig.director().tick(); }, false});
    static const tw_bench::GameScreen kPlainRecorded{"PlainSpritesRecorded", &plainSprites, 3, nullptr};
    static const tw_bench::GameScreen kMovingRecorded{"MovingSpritesRecorded", &plainSprites, 3, nullptr};
    add(kPlainRecorded, {nullptr, true, true});
    add(kMovingRecorded, {[step = 0](GameRig& rig) mutable { moveSprites(rig, ++step); }, true, true});
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
