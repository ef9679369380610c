/*
 * Runs one fixed frame for any host and decides when the run is over. step() keeps a set order:
 * stop signal, script commands, dialogs, end check, frame limit, game step, then drawing and
 * screenshots. Surfaces that draw every step are drawn and timed inside step(); for the others
 * step() draws only when a screenshot needs it, and the host calls present() and frameShown()
 * itself. Once end() has run, step() just returns false.
 */
#include "engine/host/frame_loop.hpp"

#include <filesystem>

#include "engine/base/log.hpp"
#include "engine/host/command_line.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/script_driver.hpp"
#include "engine/host/stop_signals.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

FrameLoop::FrameLoop(HostSession& session, ScriptDriver* script, uint64_t frameLimit, std::string shotsDir)
    : session_(session), script_(script), limit_(frameLimit), shotsDir_(std::move(shotsDir)) {}

// Returns false so that step() can end and report in one statement. It leaves code_ alone: callers
// set it first when the ending needs its own exit code.
bool FrameLoop::end(const char* why) {
    ended_ = true;
    reason_ = why;
    return false;
}

bool FrameLoop::step(FrameSurface& surface) {
    if (ended_) return false;
    if (const int signal = StopSignals::caught()) {
        log("host: stopped by signal %d", signal);
        code_ = StopSignals::exitCode(signal);
        return end("stopped by a signal");
    }
    const bool quitting = script_ && !script_->deliver();
    session_.showPendingDialogs();
    // The first match gives the reason; null means the run goes on.
    const char* ending = quitting                     ? "the script says quit"
                         : session_.quitRequested()   ? "the game stopped"
                         : script_ && script_->done() ? "the script is over"
                                                      : nullptr;
    // A screenshot asked for on the last frame still shows that frame.
    if (ending && !(script_ && script_->screenshotsPending())) return end(ending);
    // Tested before the step: with a limit of 3, the call that finds three steps done ends the run
    // without a fourth.
    if (limit_ != 0 && session_.steps() >= limit_) {
        log("host: stopped at the frame limit of %llu frames", static_cast<unsigned long long>(limit_));
        code_ = kFrameLimitExit;
        return end("the frame limit");
    }
    times_.stepStarts();
    session_.step();
    // Screenshots show the frame they were asked before, read from the
    // surface's framebuffer (the back buffer before any swap, or the kept
    // picture).
    std::vector<std::pair<std::string, bool>> shots;
    // The flag is true for the player's own requests and false for the script's; shotSaved() gets
    // it back.
    for (auto& path : surface.takeShots()) shots.emplace_back(std::move(path), true);
    if (script_)
        for (const auto& name : script_->takeScreenshots())
            shots.emplace_back((std::filesystem::path(shotsDir_) / (name + ".png")).string(), false);
    bool drawn = false;
    if (surface.drawsEveryStep() || !shots.empty()) {
        drawn = present(surface);
        if (drawn && surface.drawsEveryStep()) surface.drawn();
    }
    // Must follow the drawing. A renderer is certain when drawn is true, because present() fails
    // without one.
    if (surface.drawsEveryStep() && times_.on()) {
        // The time a frame takes includes the device's work on it.
        if (drawn) surface.renderer()->finish();
        frameShown();
    }
    if (!shots.empty()) screenshots(surface, shots, drawn);
    if (ending) return end(ending);
    return true;
}

bool FrameLoop::present(FrameSurface& surface) {
    GlRenderer* renderer = surface.renderer();
    if (!renderer) return false;
    int w = 0, h = 0;
    surface.pixelSize(w, h);
    // An empty result means the framebuffer does not hold the frame. Drawn::Nothing still counts
    // as success, but the surface is not told of a change.
    const auto drawn = session_.draw(*renderer, surface.framebuffer(), w, h, surface.keepsPixels());
    if (drawn && *drawn != FrameRedraw::Drawn::Nothing) surface.pixelsChanged();
    return drawn.has_value();
}

void FrameLoop::frameShown() {
    times_.shown(session_.steps());
}

bool FrameLoop::recordFrameTimes(const std::string& path, std::string& error) {
    return times_.open(path, error);
}

void FrameLoop::screenshots(FrameSurface& surface, const std::vector<std::pair<std::string, bool>>& shots,
                            bool drawn) {
    int w = 0, h = 0;
    surface.pixelSize(w, h);
    // Where every step is drawn, the framebuffer holds the last frame drawn
    // (in the background too); elsewhere the frame was drawn for the shot.
    const bool readable = surface.renderer() && (drawn || surface.drawsEveryStep());
    for (const auto& [path, player] : shots) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!readable) {
            log(surface.renderer() ? "host: no screenshot %s without a drawn frame"
                                   : "host: no screenshot %s without GL",
                path.c_str());
            // A failed screenshot does not stop the run. The code stays 1 unless a signal or the
            // frame limit replaces it later.
            code_ = 1;
        } else if (session_.saveScreenshot(*surface.renderer(), surface.framebuffer(), w, h, path)) {
            surface.shotSaved(path, player);
        } else {
            code_ = 1;
        }
    }
}

}  // namespace engine
