// From nothing to the first frame finished, in this process: the EGL context,
// the renderer and its warm-up, the session (files, audio device, services),
// the game's launch into its splash, one frame drawn and finished, the whole
// headless host path but for the process start. The baseline is the least a
// program showing that picture must do: an EGL context, one shader, the
// splash PNG decoded with libpng, one texture, one quad, finished. The two
// first frames are checked pixel for pixel first; then both run interleaved,
// each from scratch. Each is timed up to its first frame finished; taking it
// all down again (the audio device closing) is not part of the figure.
//
//   LP_NUM_THREADS=2 build/release/bench/tw_launch_bench                 warm shader cache
//   MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=2 build/release/bench/tw_launch_bench   cold
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/game_rig.hpp"
#include "bench/interleaved_timing.hpp"
#include "bench/minimal_splash.hpp"
#include "engine/base/log.hpp"
#include "engine/host/headless/headless_gl_context.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/sdl/sdl_system.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "game/app/game_application.hpp"
#include "game/app/game_platform.hpp"

namespace {

constexpr int kW = 1024, kH = 768;

std::string packDir() {
    const char* pack = std::getenv("TW_ASSETS");
    return pack ? pack : TW_ASSET_DIR;
}

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The game's path, as the headless host takes it. `seconds`: to the first
// frame finished.
engine::PixelImage gameFirstFrame(const std::string& dataDir, double& seconds) {
    const auto t0 = Clock::now();
    std::string error;
    auto gl = engine::HeadlessGlContext::create(error);
    if (!gl) return {};
    auto renderer = std::make_unique<engine::GlRenderer>();
    engine::GlFramebuffer window(kW, kH);
    renderer->warmUp(window.framebuffer(), kW, kH);
    engine::PixelImage shown;
    {
        engine::Platform platform = gamePlatform();
        engine::useSdlSystem(platform, packDir());
        engine::HostOptions options;
        options.dataDir = dataDir;
        options.headless = true;
        engine::LoggingDialogs dialogs;
        engine::HostSession session(platform, options, renderer.get(), dialogs);
        session.context().log().setEcho(false);
        session.setFrameSize(kW, kH);
        session.launch([] { return std::make_unique<GameApplication>(); });
        session.step();
        session.draw(*renderer, window.framebuffer(), kW, kH);
        renderer->finish();
        seconds = since(t0);
        shown = renderer->readPixels(window.framebuffer(), kW, kH);
    }
    return shown;
}

// The least such a program does (drawSplash), in this process.
engine::PixelImage minimalFirstFrame(double& seconds) {
    const auto t0 = Clock::now();
    std::string error;
    auto gl = engine::HeadlessGlContext::create(error);
    if (!gl) return {};
    engine::PixelImage shown;
    {
        engine::GlFramebuffer window(kW, kH);
        if (!tw_bench::drawSplash(packDir() + "/SplashIPAD.png", window.framebuffer(), kW, kH, error))
            return {};
        seconds = since(t0);
        shown.width = kW, shown.height = kH;
        shown.rgba = tw_bench::readTopDown(window.framebuffer(), kW, kH);
    }
    return shown;
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto data = std::filesystem::temp_directory_path() / ("tw_launch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    double seconds = 0;
    const engine::PixelImage game = gameFirstFrame(data.string(), seconds);
    const engine::PixelImage minimal = minimalFirstFrame(seconds);
    if (game.rgba.empty() || minimal.rgba.empty()) return state.SkipWithError("no headless GLES2 or no pack");
    const size_t differ = tw_bench::differingPixels(game, minimal);
    if (differ != 0)
        return state.SkipWithError(
            ("the first frames differ in " + std::to_string(differ) + " pixels").c_str());
    tw_bench::interleave(
        state,
        [&] {
            gameFirstFrame(data.string(), seconds);
            return seconds;
        },
        [&] {
            minimalFirstFrame(seconds);
            return seconds;
        });
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
