// Every screen's frame against a raw-GL replay of the same draws (GlReplay):
// the same quads in the game's order, each with its image, blend function and
// clip, one call each, checked to give the very same pixels as the game's
// frame before anything is timed. Both are drawn again and again from the same state (no
// update between), finished on the device, interleaved.
//
// Counters besides the timing (interleaved_timing.hpp): draws the scene
// emits, the renderer's draw calls, and the fewest calls that draw order
// allows (one per run of equal image, blend and clip).
//
//   LP_NUM_THREADS=2 build/release/bench/tw_frame_bench
#include <benchmark/benchmark.h>

#include <string>

#include "bench/game_screens.hpp"
#include "bench/gl_replay.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/scene/scene.hpp"

namespace {

using tw_bench::GameRig;

int minimumCalls(const tw_bench::CaptureSink& capture) {
    int calls = 0;
    for (size_t i = 0; i < capture.draws.size(); ++i) {
        const auto& d = capture.draws[i];
        const auto& p = capture.draws[i > 0 ? i - 1 : 0];
        const bool same = i > 0 && d.texture == p.texture && d.blend == p.blend && d.clipped == p.clipped;
        if (!same) ++calls;
    }
    return calls;
}

void screenFrame(benchmark::State& state, const tw_bench::GameScreen& screen) {
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    tw_bench::showScreen(rig, screen);
    rig.draw();
    const int calls = rig.renderer().drawCallsLastFrame();
    const engine::PixelImage game = rig.readWindow();

    tw_bench::CaptureSink capture;
    rig.drawObserved(capture);
    tw_bench::GlReplay replay(capture, rig.director().getWinSize());
    if (!replay.ok()) return state.SkipWithError("the replay did not start");
    replay.draw(rig.window(), GameRig::kW, GameRig::kH);
    const size_t differ = tw_bench::differingPixels(game, rig.readWindow());
    if (differ != 0)
        return state.SkipWithError(
            ("the replay draws another picture: " + std::to_string(differ) + " pixels differ").c_str());

    tw_bench::interleave(
        state, [&] { rig.draw(); }, [&] { replay.draw(rig.window(), GameRig::kW, GameRig::kH); });
    state.counters["draws"] = static_cast<double>(capture.draws.size());
    state.counters["calls"] = calls;
    state.counters["min_calls"] = minimumCalls(capture);
}

const bool kRegistered = [] {
    for (const tw_bench::GameScreen& s : tw_bench::gameScreens())
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + s.name).c_str(),
                                     [&s](benchmark::State& state) { screenFrame(state, s); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(40);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
