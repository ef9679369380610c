// The colouring book on the headless GLES2 renderer.
//
// BM_Swipe: a fast swipe's 1001 stamps through the book's own painting path
// against the same quads handed to the canvas in one call; each side starts
// from a cleared canvas, and the canvases are checked equal first.
//
// BM_ColouringFill: a frame of the painted book as drawn now, against the same
// frame drawn without the fill savings (the canvas shown whole rather than
// only where paint went, large sparse images drawn whole rather than part by
// part); checked pixel-equal, then interleaved.
//
//   LP_NUM_THREADS=2 build/release/bench/tw_colouring_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/game_screens.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/scene/scene.hpp"
#include "game/activities/colouring/playarea.hpp"

namespace {

using tw_bench::bookOf;
using tw_bench::colouringBook;
using tw_bench::GameRig;

constexpr float kSwipe = 1000.f;
constexpr int kStamps = 1001;
// A diagonal swipe across the canvas, 1000 points long, in one move event.
const engine::Vec2 kFrom{112.f, 84.f};
const engine::Vec2 kTo{112.f + kSwipe * 0.8f, 84.f + kSwipe * 0.6f};

engine::PixelImage canvasPixels(Playarea& book) {
    return static_cast<engine::GlRenderTarget&>(book.canvas->target()).readPixels();
}

void BM_Swipe(benchmark::State& state) {
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    rig.show(&Playarea::scene);
    Playarea* book = bookOf(rig);
    if (!book) return state.SkipWithError("no colouring book");
    engine::Sprite& brush = *book->brush;
    brush.setColor({30, 140, 220});
    brush.setScale(0.75f);
    const engine::Texture* texture = brush.getTexture();
    const float hw = texture->width() * brush.getScaleX() / 2.f;
    const float hh = texture->height() * brush.getScaleY() / 2.f;
    const engine::Color3B c = brush.getColor();
    const engine::Color4B colour{c.r, c.g, c.b, 255};
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
    const engine::Vec2 back = kFrom - kTo;
    for (int i = 0; i < kStamps; ++i) {
        const engine::Vec2 p = kTo + back * (static_cast<float>(i) / kSwipe);
        const auto base = static_cast<uint16_t>(vertices.size());
        vertices.push_back({{p.x - hw, p.y - hh}, {0.f, 1.f}, colour});
        vertices.push_back({{p.x + hw, p.y - hh}, {1.f, 1.f}, colour});
        vertices.push_back({{p.x - hw, p.y + hh}, {0.f, 0.f}, colour});
        vertices.push_back({{p.x + hw, p.y + hh}, {1.f, 0.f}, colour});
        for (uint16_t k : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(base + k));
    }
    engine::RenderTarget& target = book->canvas->target();
    const auto game = [&] {
        target.clear({0, 0, 0, 0});
        book->paintSegment(kTo, kFrom);
        rig.renderer().finish();
    };
    const auto oneCall = [&] {
        target.clear({0, 0, 0, 0});
        target.begin();
        target.sink().drawTriangles(texture, brush.getBlendFunc(), vertices, indices);
        target.end();
        rig.renderer().finish();
    };
    game();
    const engine::PixelImage painted = canvasPixels(*book);
    oneCall();
    const size_t differ = tw_bench::differingPixels(painted, canvasPixels(*book));
    if (differ != 0)
        return state.SkipWithError(("the one call paints another canvas: " + std::to_string(differ)).c_str());
    tw_bench::interleave(state, game, oneCall);
    state.counters["stamps"] = kStamps;
}
BENCHMARK(BM_Swipe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

void BM_ColouringFill(benchmark::State& state) {
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    tw_bench::showScreen(rig, colouringBook());
    Playarea* book = bookOf(rig);
    if (!book) return state.SkipWithError("no colouring book");
    const auto savings = [&](bool on) {
        rig.renderer().setOptions({.prefetch = true, .skipEmptyRegions = on});
        book->canvas->setClipToDrawn(on);
    };
    int calls = 0, wholeCalls = 0;
    const auto now = [&] {
        savings(true);
        rig.draw();
        calls = rig.renderer().drawCallsLastFrame();
    };
    const auto whole = [&] {
        savings(false);
        rig.draw();
        wholeCalls = rig.renderer().drawCallsLastFrame();
    };
    now();
    const engine::PixelImage saved = rig.readWindow();
    whole();
    const size_t differ = tw_bench::differingPixels(saved, rig.readWindow());
    if (differ != 0)
        return state.SkipWithError(("the savings change the picture: " + std::to_string(differ)).c_str());
    tw_bench::interleave(state, now, whole);
    savings(true);
    state.counters["calls"] = calls;
    state.counters["baseline_calls"] = wholeCalls;
}
BENCHMARK(BM_ColouringFill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
