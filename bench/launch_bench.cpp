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
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/game_rig.hpp"
#include "bench/interleaved_timing.hpp"
#include "engine/base/log.hpp"
#include "engine/host/headless/headless_gl_context.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/host_session.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "game/app/game_application.hpp"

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
        engine::HostOptions options;
        options.builtAssetDir = packDir();
        options.dataDir = dataDir;
        options.headless = true;
        engine::LoggingDialogs dialogs;
        engine::HostSession session(options, renderer.get(), dialogs);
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

constexpr const char* kVertex =
    "attribute vec2 p; attribute vec2 t; varying vec2 v; void main() { v = t; gl_Position = vec4(p, 0.0, "
    "1.0); }";
constexpr const char* kFragment =
    "precision mediump float; uniform sampler2D s; varying vec2 v; void main() { gl_FragColor = texture2D(s, "
    "v); }";

GLuint shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The least such a program does; premultiplied like the game's images.
engine::PixelImage minimalFirstFrame(double& seconds) {
    const auto t0 = Clock::now();
    std::string error;
    auto gl = engine::HeadlessGlContext::create(error);
    if (!gl) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    const std::string path = packDir() + "/SplashIPAD.png";
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return {};
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) pixels[i + c] = uint8_t((pixels[i + c] * a + 127) / 255);
    }
    engine::PixelImage shown;
    {
        engine::GlFramebuffer window(kW, kH);
        GLuint program = glCreateProgram();
        const GLuint vs = shader(GL_VERTEX_SHADER, kVertex), fs = shader(GL_FRAGMENT_SHADER, kFragment);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "p");
        glBindAttribLocation(program, 1, "t");
        glLinkProgram(program);
        glUseProgram(program);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(png.width), GLsizei(png.height), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        const float quad[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
        glBindFramebuffer(GL_FRAMEBUFFER, window.framebuffer());
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFinish();
        seconds = since(t0);
        shown.width = kW, shown.height = kH;
        shown.rgba.resize(size_t(kW) * kH * 4);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, shown.rgba.data());
        const size_t row = size_t(kW) * 4;
        for (int y = 0; y < kH / 2; ++y)
            std::swap_ranges(shown.rgba.begin() + long(y * row), shown.rgba.begin() + long((y + 1) * row),
                             shown.rgba.begin() + long((kH - 1 - y) * row));
        glDeleteTextures(1, &texture);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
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
