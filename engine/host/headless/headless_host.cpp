#include "engine/host/headless/headless_host.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/base/log.hpp"
#include "engine/host/frame_loop.hpp"
#include "engine/host/headless/headless_gl_context.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_driver.hpp"
#include "engine/host/stop_signals.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

namespace {

constexpr uint64_t kFinishEvery = 8;

// Wall-clock time (seconds since 1970), so that a launcher can measure from
// before the process existed to the first picture.
void logFirstFrame() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    logInfo("host: first frame drawn at %lld.%06lld", us / 1000000, us % 1000000);
}

// An offscreen framebuffer, drawn at every step.
class Surface : public FrameSurface {
public:
    Surface(GlRenderer* renderer, uint32_t framebuffer, int w, int h, bool finishFrames, HostSession& session)
        : renderer_(renderer),
          framebuffer_(framebuffer),
          w_(w),
          h_(h),
          finishFrames_(finishFrames),
          session_(session) {}
    GlRenderer* renderer() override { return renderer_; }
    uint32_t framebuffer() const override { return framebuffer_; }
    void pixelSize(int& w, int& h) override { w = w_, h = h_; }
    bool drawsEveryStep() const override { return true; }
    bool keepsPixels() const override { return framebuffer_ != 0; }
    void drawn() override {
        // Without a display nothing paces the frames, and a software
        // rasteriser keeps every unfinished frame queued in memory (near a
        // gigabyte after a few seconds of an idle screen): every
        // kFinishEvery-th frame is finished in any case, which holds the
        // queue to what one finished frame costs within a few megabytes. The
        // first one always, as its end is the end of the launch.
        const bool settle = session_.steps() % kFinishEvery == 0;
        if (finishFrames_ || settle || !firstFrameDrawn_) renderer_->finish();
        if (!firstFrameDrawn_) logFirstFrame();
        firstFrameDrawn_ = true;
    }

private:
    GlRenderer* renderer_;
    uint32_t framebuffer_;
    int w_, h_;
    bool finishFrames_;
    HostSession& session_;
    bool firstFrameDrawn_ = false;
};

}  // namespace

int HeadlessHost::run(const Platform& platform, const HostOptions& options,
                      const ApplicationFactory& makeApp) {
    InputScript script;
    if (!options.scriptFile.empty()) {
        std::string error;
        if (!InputScript::load(platform.fileReader(), options.scriptFile, script, error)) {
            std::fprintf(stderr, "%s: %s\n", platform.programName.c_str(), error.c_str());
            return 2;
        }
    } else {
        ScriptCommand quit;
        quit.frame = static_cast<uint64_t>(kDefaultSeconds / HostSession::kStep);
        script.commands.push_back(quit);
    }
    // Real decoding into a device that plays nowhere.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    StopSignals::install();
    // Else SDL's audio start turns them into a quit event that nothing here reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

    const int w = options.windowWidth, h = options.windowHeight;
    std::string glError;
    std::unique_ptr<HeadlessGlContext> gl = HeadlessGlContext::create(glError);
    std::unique_ptr<GlRenderer> renderer;
    std::optional<GlFramebuffer> window;
    if (gl) {
        renderer = std::make_unique<GlRenderer>();
        window.emplace(w, h);
        if (!renderer->ok() || !window->valid()) {
            renderer.reset();
            window.reset();
            glError = "the renderer did not start";
        }
    }
    if (!renderer)
        std::fprintf(stderr, "%s: headless: no GLES2 (%s); running without drawing\n",
                     platform.programName.c_str(), glError.c_str());
    if (renderer) renderer->warmUp(window->framebuffer(), w, h);

    std::error_code ec;
    std::filesystem::create_directories(options.shotsDir, ec);

    int code = 0;
    {
        LoggingDialogs dialogs;
        HostSession session(platform, options, renderer.get(), dialogs);
        session.setFrameSize(w, h);
        if (renderer)
            logInfo("host: headless, %s on an EGL %s context, %dx%d", renderer->deviceName().c_str(),
                    gl->kind().c_str(), w, h);
        ScriptDriver driver(script, session);
        driver.applyLeadingSeeds();
        session.launch(makeApp);
        Surface surface(renderer.get(), window ? window->framebuffer() : 0, w, h, options.finishFrames,
                        session);
        FrameLoop loop(session, &driver, frameLimit(options), options.shotsDir);
        std::string timesError;
        if (!options.frameTimesFile.empty() && !loop.recordFrameTimes(options.frameTimesFile, timesError)) {
            std::fprintf(stderr, "%s: %s\n", platform.programName.c_str(), timesError.c_str());
            return 2;
        }
        while (loop.step(surface)) {
        }
        code = loop.exitCode();
        logInfo("host: headless run ends after %llu frames",
                static_cast<unsigned long long>(session.steps()));
    }
    window.reset();
    renderer.reset();
    gl.reset();
    SDL_Quit();
    return code;
}

}  // namespace engine
