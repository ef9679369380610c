#include "engine/host/headless/headless_host.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "engine/base/log.hpp"
#include "engine/host/host_dialogs.hpp"
#include "engine/host/input_script.hpp"
#include "engine/host/script_driver.hpp"
#include "engine/host/stop_signals.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/headless_gl_context.hpp"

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

}  // namespace

int HeadlessHost::run(const HostOptions& options, const ApplicationFactory& makeApp) {
    InputScript script;
    if (!options.scriptFile.empty()) {
        std::string error;
        if (!InputScript::load(options.scriptFile, script, error)) {
            std::fprintf(stderr, "tidewyn: %s\n", error.c_str());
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
        std::fprintf(stderr, "tidewyn: headless: no GLES2 (%s); running without drawing\n", glError.c_str());
    if (renderer) renderer->warmUp(window->framebuffer(), w, h);

    std::error_code ec;
    std::filesystem::create_directories(options.shotsDir, ec);

    int code = 0;
    {
        LoggingDialogs dialogs;
        HostSession session(options, renderer.get(), dialogs);
        session.setFrameSize(w, h);
        if (renderer)
            logInfo("host: headless, %s on an EGL %s context, %dx%d", renderer->deviceName().c_str(),
                    gl->kind().c_str(), w, h);
        ScriptDriver driver(script, session);
        driver.applyLeadingSeeds();
        session.launch(makeApp);
        const uint64_t limit = frameLimit(options);
        bool firstFrameDrawn = false;
        while (true) {
            if (const int signal = StopSignals::caught()) {
                log("host: stopped by signal %d", signal);
                code = StopSignals::exitCode(signal);
                break;
            }
            const bool quitting = !driver.deliver();
            session.showPendingDialogs();
            // A screenshot asked for on the last frame still shows that frame.
            const bool ending = quitting || session.quitRequested() || driver.done();
            if (ending && !driver.screenshotsPending()) break;
            if (limit != 0 && session.steps() >= limit) {
                log("host: stopped at the frame limit of %llu frames",
                    static_cast<unsigned long long>(limit));
                code = kFrameLimitExit;
                break;
            }
            session.step();
            if (renderer && session.draw(*renderer, window->framebuffer(), w, h)) {
                // Without a display nothing paces the frames, and a software
                // rasteriser keeps every unfinished frame queued in memory
                // (near a gigabyte after a few seconds of an idle screen):
                // every kFinishEvery-th frame is finished in any case, which
                // holds the queue to what one finished frame costs within a
                // few megabytes. The first one always, as its end is the
                // end of the launch.
                const bool settle = session.steps() % kFinishEvery == 0;
                if (options.finishFrames || settle || !firstFrameDrawn) renderer->finish();
                if (!firstFrameDrawn) logFirstFrame();
                firstFrameDrawn = true;
            }
            for (const std::string& name : driver.takeScreenshots()) {
                const std::string path = (std::filesystem::path(options.shotsDir) / (name + ".png")).string();
                if (!renderer) {
                    log("host: no screenshot %s without GL", path.c_str());
                    code = 1;
                } else if (!session.saveScreenshot(*renderer, window->framebuffer(), w, h, path)) {
                    code = 1;
                }
            }
            if (ending) break;
        }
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
