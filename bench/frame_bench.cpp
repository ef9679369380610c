// Frame cost of the title screen and the level selection (one update and one
// draw, finished on the GPU) against a baseline that draws the same quads with
// the same blend states in as few calls as possible, in the same run; draw
// calls per frame against the minimum for that draw order; time from nothing
// to the first frame on screen.
//
// The baseline is the cost of the pixels alone: every captured quad keeps its
// vertices and effective blend state (blending off for opaque images), all
// quads of one state go into one call, and all sample one shared image.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/headless_gl_context.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/scene.hpp"
#include "game/app/game_application.hpp"
#include "game/screens/level_screen.hpp"
#include "game/screens/main_screen.hpp"

namespace {

constexpr int kW = 1024, kH = 768;

struct Draw {
    const engine::Texture* texture;
    engine::BlendFunc blend;
    bool opaque;  // drawn with blending off
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
};

// Keeps a frame's draws as the scene emitted them.
class CaptureSink : public engine::RenderSink {
public:
    void drawTriangles(const engine::Texture* t, engine::BlendFunc b, std::span<const engine::Vertex> v,
                       std::span<const uint16_t> i) override {
        bool allSolid = true;
        for (const auto& x : v) allSolid = allSolid && x.color.a == 255;
        const bool imageOpaque = !t || (t->opaque && !t->flippedV);
        draws.push_back({t,
                         b,
                         imageOpaque && allSolid && b == engine::BlendFunc::premultiplied(),
                         {v.begin(), v.end()},
                         {i.begin(), i.end()}});
    }
    void pushScissor(const engine::Rect&) override {}
    void popScissor() override {}
    std::vector<Draw> draws;
};

// The fewest calls this draw order allows: one per run of equal texture and state.
int minimumCalls(const std::vector<Draw>& draws) {
    int calls = 0;
    for (size_t i = 0; i < draws.size(); ++i) {
        const bool same = i > 0 && draws[i].texture == draws[i - 1].texture &&
                          draws[i].opaque == draws[i - 1].opaque &&
                          (draws[i].opaque || draws[i].blend == draws[i - 1].blend);
        if (!same) ++calls;
    }
    return calls;
}

class Bench {
public:
    Bench() {
        std::string error;
        gl_ = engine::HeadlessGlContext::create(error);
        if (!gl_) return;
        renderer_ = std::make_unique<engine::GlRenderer>();
        window_ = std::make_unique<engine::GlFramebuffer>(kW, kH);
        context_ = std::make_unique<engine::Context>();
        scope_ = std::make_unique<engine::ContextScope>(*context_);
        context_->setRenderDevice(renderer_.get());
        context_->files().setSearchPaths({std::string(TW_ASSET_DIR) + "/"});
        const auto tmp = std::filesystem::temp_directory_path() / ("tw_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(tmp);
        context_->files().setWritablePath(tmp.string() + "/");
        context_->director().setFrameSize({kW, kH});
        renderer_->warmUp(window_->framebuffer(), kW, kH);
        app_ = std::make_unique<GameApplication>();
        app_->applicationDidFinishLaunching();
    }
    ~Bench() {
        app_.reset();
        scope_.reset();
        context_.reset();
    }
    bool ok() const { return renderer_ != nullptr; }
    engine::Director& director() { return context_->director(); }

    void show(const engine::SceneFactory& make) {
        director().replaceScene(make);
        // Past every intro animation, into the idle loops.
        for (int i = 0; i < 150; ++i) frame();
    }
    void frame() {
        director().tick();
        renderer_->beginFrame(window_->framebuffer(), kW, kH, director().getWinSize());
        director().drawFrame(*renderer_);
        renderer_->endFrame();
        glFinish();
    }
    std::vector<Draw> capture() {
        CaptureSink sink;
        director().drawFrame(sink);
        return sink.draws;
    }
    // The same quads, one call per blend state, one shared image.
    void baseline(const std::vector<Draw>& draws) {
        prepareBaseline(draws);
        renderer_->beginFrame(window_->framebuffer(), kW, kH, director().getWinSize());
        for (const auto& [key, batch] : buckets_)
            renderer_->drawTriangles(key.first ? &opaqueImage_ : &blendedImage_, key.second, batch.vertices,
                                     batch.indices);
        renderer_->endFrame();
        glFinish();
        blendedImage_.opaque = false;
    }
    int drawCalls() const { return renderer_->drawCallsLastFrame(); }

private:
    struct Bucket {
        std::vector<engine::Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    void prepareBaseline(const std::vector<Draw>& draws) {
        if (!buckets_.empty()) return;
        const std::string bg = context_->files().fullPathForFilename("MainScreenBG.png");
        opaqueImage_.setPath(bg);
        blendedImage_.setPath(bg);
        for (const Draw& d : draws) {
            const engine::BlendFunc b = d.opaque ? engine::BlendFunc::premultiplied() : d.blend;
            Bucket& bucket = buckets_[{d.opaque, b}];
            const auto base = static_cast<uint16_t>(bucket.vertices.size());
            bucket.vertices.insert(bucket.vertices.end(), d.vertices.begin(), d.vertices.end());
            for (uint16_t i : d.indices) bucket.indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    struct KeyLess {
        bool operator()(const std::pair<bool, engine::BlendFunc>& a,
                        const std::pair<bool, engine::BlendFunc>& b) const {
            return std::tie(a.first, a.second.src, a.second.dst) <
                   std::tie(b.first, b.second.src, b.second.dst);
        }
    };
    std::unique_ptr<engine::HeadlessGlContext> gl_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::GlFramebuffer> window_;
    std::unique_ptr<engine::Context> context_;
    std::unique_ptr<engine::ContextScope> scope_;
    std::unique_ptr<GameApplication> app_;
    std::map<std::pair<bool, engine::BlendFunc>, Bucket, KeyLess> buckets_;
    engine::Texture opaqueImage_{"baseline opaque", kW, kH, false};
    engine::Texture blendedImage_{"baseline blended", kW, kH, false};
};

double secondsOf(const std::function<void()>& fn, int n) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / n;
}

void screenFrame(benchmark::State& state, const engine::SceneFactory& make) {
    Bench bench;
    if (!bench.ok()) {
        state.SkipWithError("no headless GLES2");
        return;
    }
    bench.show(make);
    for (auto _ : state) bench.frame();
    const int calls = bench.drawCalls();
    const std::vector<Draw> draws = bench.capture();
    // The baseline in the same run, on the same frame's quads.
    bench.baseline(draws);
    const double baseline = secondsOf([&] { bench.baseline(draws); }, 30);
    const double real = secondsOf([&] { bench.frame(); }, 30);
    state.counters["draws"] = static_cast<double>(draws.size());
    state.counters["calls"] = calls;
    state.counters["min_calls"] = minimumCalls(draws);
    state.counters["calls_vs_min"] = calls / static_cast<double>(std::max(1, minimumCalls(draws)));
    state.counters["baseline_ms"] = baseline * 1e3;
    state.counters["frame_vs_baseline"] = real / baseline;
}

void BM_TitleScreenFrame(benchmark::State& state) {
    screenFrame(state, &Main_Screen::scene);
}
void BM_LevelSelectionFrame(benchmark::State& state) {
    screenFrame(state, &Level_Screen::scene);
}

// From an empty process state to the first frame drawn: GL context, renderer
// warm-up, launch (the splash scene) and its first draw, finished.
void BM_TimeToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        Bench bench;
        if (!bench.ok()) {
            state.SkipWithError("no headless GLES2");
            return;
        }
        bench.frame();
    }
}

}  // namespace

BENCHMARK(BM_TitleScreenFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSelectionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
