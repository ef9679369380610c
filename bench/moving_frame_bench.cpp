// Every screen's frames as they change: each iteration is one game frame, the
// update step (timers, actions, sprites moving) and the draw, finished,
// against a raw-GL replay of that very frame's draws (GlReplay: the quads in
// the game's order, their vertices uploaded anew, one call per draw). The
// replay stands for a plain program that already knows where everything is:
// it pays the upload and the drawing, not the update.
//
// The frame is captured after the game has drawn it (capturing first would
// leave the game's transforms worked out before its timed draw). So when the
// replay goes first in an iteration it draws the frame before, which costs
// the same. Before timing, ten frames are checked: each replayed capture gives
// the game's pixels exactly.
//
//   LP_NUM_THREADS=2 taskset -c 8,9 build/release/bench/tw_moving_frame_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <string>

#include "bench/game_screens.hpp"
#include "bench/gl_replay.hpp"
#include "bench/interleaved_timing.hpp"

namespace {

using tw_bench::GameRig;

void movingFrames(benchmark::State& state, const tw_bench::GameScreen& screen) {
    GameRig rig;
    if (!rig.ok()) return state.SkipWithError(("no headless GLES2: " + rig.error()).c_str());
    tw_bench::showScreen(rig, screen);
    tw_bench::CaptureSink capture;
    // The frame drawn again, its draws taken as the device gets them.
    const auto captureFrame = [&] {
        capture.clear();
        rig.drawObserved(capture);
    };
    captureFrame();
    tw_bench::GlReplay replay(capture, rig.director().getWinSize());
    if (!replay.ok()) return state.SkipWithError("the replay did not start");
    const auto replayFrame = [&] {
        replay.load(capture, GL_STREAM_DRAW);
        replay.draw(rig.window(), GameRig::kW, GameRig::kH);
    };
    for (int i = 0; i < 10; ++i) {
        rig.frame();
        const engine::PixelImage game = rig.readWindow();
        captureFrame();
        replayFrame();
        if (const size_t differ = tw_bench::differingPixels(game, rig.readWindow()); differ != 0)
            return state.SkipWithError(("frame " + std::to_string(i) + " of the replay differs in " +
                                        std::to_string(differ) + " pixels")
                                           .c_str());
    }
    double tick = 0;
    tw_bench::interleave(
        state,
        [&] {
            const double s = tick + tw_bench::secondsOf([&] { rig.draw(); });
            captureFrame();
            return s;
        },
        replayFrame, [&] { tick = tw_bench::secondsOf([&] { rig.director().tick(); }); });
    state.counters["draws"] = static_cast<double>(capture.draws.size());
}

const bool kRegistered = [] {
    for (const tw_bench::GameScreen& s : tw_bench::gameScreens())
        benchmark::RegisterBenchmark((std::string("BM_MovingFrame/") + s.name).c_str(),
                                     [&s](benchmark::State& state) { movingFrames(state, s); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(60);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
