// The colouring book on the headless GLES2 renderer (Mesa's software
// rasteriser here): a fast swipe's stamps against the same quads handed over in
// one call, and the cost of a whole frame of the book with its pencil list.
//
// Each iteration ends with glFinish: the rasteriser works lazily, so without it
// only the queueing would be timed.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/headless_gl_context.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/scene.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/app/globals.hpp"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
// A swipe of 1000 points in one move event: 1001 stamps.
constexpr float kSwipe = 1000.f;
constexpr int kStamps = 1001;

// One colouring book on a live GL context, shared by the benchmarks.
struct Book {
    Book() {
        std::string error;
        gl = engine::HeadlessGlContext::create(error);
        if (!gl) {
            std::fprintf(stderr, "no headless GLES2: %s\n", error.c_str());
            return;
        }
        renderer = std::make_unique<engine::GlRenderer>();
        window = std::make_unique<engine::GlFramebuffer>(kW, kH);
        context = std::make_unique<engine::Context>();
        scope = std::make_unique<engine::ContextScope>(*context);
        context->log().setEcho(false);
        // TW_ASSETS points a build without its own pack at another build's.
        const char* pack = std::getenv("TW_ASSETS");
        context->files().addSearchPath(pack ? pack : TW_ASSET_DIR);
        context->setRenderDevice(renderer.get());
        context->director().setFrameSize({kW, kH});
        context->director().setDesignResolutionSize({kW, kH});
        isIphone5 = true;
        iphoneX = 100;
        context->director().runWithScene(Playarea::scene());
        context->director().tick();
        book = dynamic_cast<Playarea*>(context->director().getRunningScene()->getChildren().at(0));
        renderer->warmUp(window->framebuffer(), kW, kH);
    }
    bool ok() const { return book != nullptr; }

    std::unique_ptr<engine::HeadlessGlContext> gl;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<engine::GlFramebuffer> window;
    std::unique_ptr<engine::Context> context;
    std::unique_ptr<engine::ContextScope> scope;
    Playarea* book = nullptr;
};

Book& theBook() {
    static Book b;
    return b;
}

// A diagonal swipe across the canvas, 1000 points long.
const engine::Vec2 kFrom{112.f, 84.f};
const engine::Vec2 kTo{112.f + kSwipe * 0.8f, 84.f + kSwipe * 0.6f};

void reportStamps(benchmark::State& state, uint64_t drawCalls) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStamps);
    state.counters["stamps_per_ms"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kStamps / 1000.0, benchmark::Counter::kIsRate);
    state.counters["draw_calls_per_move"] =
        static_cast<double>(drawCalls) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// The game's own path: one move event of the book's touch handler.
void BM_SwipeStamps(benchmark::State& state) {
    Book& b = theBook();
    if (!b.ok()) return state.SkipWithError("no GL");
    b.book->canvas->clear({0, 0, 0, 0});
    const uint64_t before = b.renderer->totalDrawCalls();
    for (auto _ : state) {
        b.book->paintSegment(kTo, kFrom);
        glFinish();
    }
    reportStamps(state, b.renderer->totalDrawCalls() - before);
}
BENCHMARK(BM_SwipeStamps)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Baseline: the same 1001 quads (brush texture, colour, blend, positions) built
// by hand and handed to the canvas in a single draw.
void BM_SwipeOneCallBaseline(benchmark::State& state) {
    Book& b = theBook();
    if (!b.ok()) return state.SkipWithError("no GL");
    engine::Sprite& brush = *b.book->brush;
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
    engine::RenderTarget& target = b.book->canvas->target();
    target.clear({0, 0, 0, 0});
    const uint64_t before = b.renderer->totalDrawCalls();
    for (auto _ : state) {
        target.begin();
        target.sink().drawTriangles(texture, brush.getBlendFunc(), vertices, indices);
        target.end();
        glFinish();
    }
    reportStamps(state, b.renderer->totalDrawCalls() - before);
}
BENCHMARK(BM_SwipeOneCallBaseline)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// A whole frame of the book: page, paint, frame, panels, drawing, buttons, the
// clipped list of 99 pencils (each with its overlay) and the settings button.
void BM_ColouringFrame(benchmark::State& state) {
    Book& b = theBook();
    if (!b.ok()) return state.SkipWithError("no GL");
    b.book->paintSegment(kTo, kFrom);
    int calls = 0;
    for (auto _ : state) {
        b.renderer->beginFrame(b.window->framebuffer(), kW, kH,
                               {static_cast<float>(kW), static_cast<float>(kH)});
        b.context->director().drawFrame(*b.renderer);
        b.renderer->endFrame();
        glFinish();
        calls = b.renderer->drawCallsLastFrame();
    }
    state.counters["draw_calls_per_frame"] = calls;
}
BENCHMARK(BM_ColouringFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
