/*
 * Runs the game in a browser page: run() gives frame() to the browser's loop, and each frame feeds
 * queued events to the input, turns real time into fixed steps, steps the session and draws. An
 * event filter takes page visibility changes out before they reach that queue. The page and this
 * object talk both ways, through optional hooks on the page's Module object and through the
 * exported C functions at the end. Every way the game ends goes through end(), which stops the
 * loop.
 */
#include "engine/host/sdl/web_page.hpp"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/audio/sdl/sdl_mixer_audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/host/host_services.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/script_driver.hpp"
#include "engine/host/sdl/desktop_input.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

WebPage::WebPage(const HostOptions& options, SDL_Window* window, HostSession& session, DesktopInput& input,
                 GlRenderer& renderer, ScriptDriver* script)
    : options_(options),
      window_(window),
      session_(session),
      input_(input),
      renderer_(renderer),
      script_(script) {
    HostServices& host = session_.context().host();
    host.registerService("showExitDialog", [] {
        logInfo(
            "host: no exit dialog in a browser (a page cannot close itself); the next back gesture leaves");
        EM_ASM({
            if (Module.tidewynExitAsked) Module.tidewynExitAsked();
        });
    });
    // The handler keeps this object's address, so the page object must still exist whenever the
    // service is called.
    host.registerService("ShowShareDailog", [this] { offerPicture(); });
}

void WebPage::run() {
    last_ = SDL_GetPerformanceCounter();
    // SDL calls the filter as an event is added, before frame() can poll it.
    SDL_SetEventFilter(&WebPage::filterThunk, this);
    // The page reaches this object through the functions below.
    EM_ASM(
        {
            if (Module.tidewynReady) Module.tidewynReady($0);
        },
        this);
    // The 0 leaves the pace to the browser's animation frames. The 1 leaves run() by a JavaScript
    // throw, so control does not come back here.
    emscripten_set_main_loop_arg(&WebPage::frameThunk, this, 0, 1);
    __builtin_unreachable();
}

uint64_t WebPage::frames() const {
    return session_.steps();
}

unsigned WebPage::effectsStarted() const {
    return session_.audio() ? session_.audio()->effectsStarted() : 0;
}

unsigned WebPage::musicStarted() const {
    return session_.audio() ? session_.audio()->musicStarted() : 0;
}

// Returning 1 lets SDL queue the event, 0 drops it. Focus changes are dropped, so a click
// elsewhere on the page does not count as going to the background; hidden and shown stand in for
// minimised and restored.
int WebPage::filter(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return 1;
    SDL_Event as = e;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return 0;
        case SDL_WINDOWEVENT_HIDDEN:
            as.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            as.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
        default:
            return 1;
    }
    // Handled at once instead of queued: a hidden page gets no animation frames, so a queued event
    // would wait until the page is shown again.
    input_.handle(as);
    return 0;
}

void WebPage::frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!input_.handle(e)) return end("the page closed");
    const uint64_t now = SDL_GetPerformanceCounter();
    const double elapsed =
        static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = now;
    // Must come before advance(), which then gives one step however long the page was away.
    if (input_.resumed()) clock_.resume();
    int64_t steps = clock_.advance(elapsed);
    // A negative holdAt_ means no hold. With a hold at 100, 98 frames run and 4 steps due, 2 run;
    // at 100 or beyond the result is 0.
    if (holdAt_ >= 0) steps = std::clamp<int64_t>(holdAt_ - static_cast<int64_t>(frames()), 0, steps);
    bool stepped = false;
    int pw = 0, ph = 0;
    while (steps-- > 0) {
        // The script delivers before the step, so its input belongs to the frame about to run.
        const bool quitting = script_ && !script_->deliver();
        const char* ending = quitting                     ? "the script says quit"
                             : session_.quitRequested()   ? "the game stopped"
                             : script_ && script_->done() ? "the script is over"
                                                          : nullptr;
        // A screenshot asked for on the last frame still shows that frame.
        if (ending && !(script_ && script_->screenshotsPending())) return end(ending);
        session_.step();
        stepped = true;
        // Screenshots show the frame they were asked before, as on the desktop.
        std::vector<std::string> shots = input_.takePendingShots();
        if (script_)
            for (auto& name : script_->takeScreenshots()) shots.push_back(std::move(name));
        SDL_GL_GetDrawableSize(window_, &pw, &ph);
        // Drawn inside the loop because several steps may run in one call, and each picture must
        // show its own step.
        if (!shots.empty() && renderer_.ok() && session_.draw(renderer_, 0, pw, ph))
            for (const auto& name : shots) screenshot(name);
        if (ending) return end(ending);
    }
    // Without a step the picture is unchanged, so the last one shown stays.
    if (!stepped || !renderer_.ok()) return;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    if (!session_.draw(renderer_, 0, pw, ph)) return;
    SDL_GL_SwapWindow(window_);
    if (!std::exchange(drawn_, true))
        EM_ASM({
            if (Module.tidewynFirstFrame) Module.tidewynFirstFrame();
        });
}

void WebPage::screenshot(const std::string& name) {
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    std::error_code ec;
    std::filesystem::create_directories(options_.shotsDir, ec);
    const std::string path = (std::filesystem::path(options_.shotsDir) / (name + ".png")).string();
    // The page hears of a picture once saving reports success. UTF8ToString copies the path during
    // the call, so the local string may go afterwards.
    if (session_.saveScreenshot(renderer_, 0, pw, ph, path))
        EM_ASM(
            {
                if (Module.tidewynShot) Module.tidewynShot(UTF8ToString($0));
            },
            path.c_str());
}

void WebPage::offerPicture() {
    // The share item has just written it (saving is finished when it returns).
    const std::string path = session_.context().files().getWritablePath() + "Image_Save.png";
    logInfo("host: offering the picture %s to the page", path.c_str());
    EM_ASM(
        {
            if (Module.tidewynOffer) Module.tidewynOffer(UTF8ToString($0));
        },
        path.c_str());
}

// Cancelling the loop does not leave the current call, so frame() returns right after calling
// this.
void WebPage::end(const char* why) {
    emscripten_cancel_main_loop();
    // Nothing runs any more, and nothing should be heard.
    session_.enterBackground();
    logInfo("host: the game ends after %llu frames (%s)", static_cast<unsigned long long>(frames()), why);
    EM_ASM({
        if (Module.tidewynEnded) Module.tidewynEnded();
    });
}

}  // namespace engine

// What the page calls (app/web/page.js); `page` is the pointer tidewynReady got.
extern "C" {

// A double passes to JavaScript as a plain number and is exact up to 2^53 frames.
EMSCRIPTEN_KEEPALIVE double tidewyn_frames(const engine::WebPage* page) {
    return static_cast<double>(page->frames());
}

EMSCRIPTEN_KEEPALIVE void tidewyn_hold_at(engine::WebPage* page, double frame) {
    page->holdAt(static_cast<int64_t>(frame));
}

EMSCRIPTEN_KEEPALIVE unsigned tidewyn_effects_started(const engine::WebPage* page) {
    return page->effectsStarted();
}

EMSCRIPTEN_KEEPALIVE unsigned tidewyn_music_started(const engine::WebPage* page) {
    return page->musicStarted();
}

// The browser's back gesture: the Android back key, through the usual input path.
EMSCRIPTEN_KEEPALIVE void tidewyn_back() {
    // SDL_PushEvent copies the event, so the same one serves for press and release. The filter
    // passes both, and frame() polls them.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}
}
