/*
 * Runs the game as a callback of the browser's frame loop and exchanges news with the page through
 * optional functions on Module. Each frame drains the SDL queue, turns elapsed time into whole
 * steps, runs them, and shows the picture if at least one step ran. Window events meet a filter
 * first, which handles hidden and shown outside the frame. A quit event and a step that fails both
 * finish in end().
 */
#include "engine/host/web/web_page.hpp"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/base/log.hpp"
#include "engine/host/frame_loop.hpp"
#include "engine/host/host_services.hpp"
#include "engine/host/host_session.hpp"
#include "engine/host/sdl/desktop_input.hpp"
#include "engine/host/sdl/window_surface.hpp"

namespace engine {

WebPage::WebPage(SDL_Window* window, HostSession& session, DesktopInput& input, WindowSurface& surface,
                 FrameLoop& loop)
    : window_(window), session_(session), input_(input), surface_(surface), loop_(loop) {
    // The hook on Module is tested before the call, so a page that does not define it still runs.
    surface_.onShot = [](const std::string& path) {
        EM_ASM(
            {
                if (Module.pageShot) Module.pageShot(UTF8ToString($0));
            },
            path.c_str());
    };
    HostServices& host = session_.context().host();
    const Platform::Services& names = session_.platform().services;
    if (!names.exitDialog.empty())
        host.registerService(names.exitDialog, [] {
            logInfo(
                "host: no exit dialog in a browser (a page cannot close itself); the next back gesture "
                "leaves");
            EM_ASM({
                if (Module.pageExitAsked) Module.pageExitAsked();
            });
        });
    if (!names.shareDialog.empty()) host.registerService(names.shareDialog, [this] { offerPicture(); });
}

void WebPage::run() {
    last_ = SDL_GetPerformanceCounter();
    // SDL calls the filter as an event is added, before it reaches the queue, so hiding the tab is
    // acted on although no frame may come to poll for it.
    SDL_SetEventFilter(&WebPage::filterThunk, this);
    // The page reaches this object through the functions below.
    EM_ASM(
        {
            if (Module.pageReady) Module.pageReady($0);
        },
        this);
    // A rate of 0 ties the calls to requestAnimationFrame, and the final 1 makes emscripten leave
    // by a JavaScript throw, so control does not reach the next line.
    emscripten_set_main_loop_arg(&WebPage::frameThunk, this, 0, 1);
    __builtin_unreachable();
}

uint64_t WebPage::frames() const {
    return session_.steps();
}

unsigned WebPage::effectsStarted() const {
    return session_.audio().effectsStarted();
}

unsigned WebPage::musicStarted() const {
    return session_.audio().musicStarted();
}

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
    // Handled on the spot, so 0 keeps the event out of the queue and frame() does not see it a
    // second time.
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
    // Comes before advance(), so the clock knows of the return when it is given a gap that may
    // cover the whole absence.
    if (input_.resumed()) clock_.resume();
    int64_t steps = clock_.advance(elapsed);
    // With a hold at 100 and 98 steps done, 5 due steps become 2; once 100 is reached or passed,
    // the result is 0.
    if (holdAt_ >= 0) steps = std::clamp<int64_t>(holdAt_ - static_cast<int64_t>(frames()), 0, steps);
    bool stepped = false;
    while (steps-- > 0) {
        if (!loop_.step(surface_)) return end(loop_.endReason());
        stepped = true;
    }
    if (!stepped || !loop_.present(surface_)) return;
    SDL_GL_SwapWindow(window_);
    if (!std::exchange(drawn_, true))
        EM_ASM({
            if (Module.pageFirstFrame) Module.pageFirstFrame();
        });
}

void WebPage::offerPicture() {
    // The share item has just written it (saving is finished when it returns).
    const std::string path = session_.sharePicturePath();
    logInfo("host: offering the picture %s to the page", path.c_str());
    EM_ASM(
        {
            if (Module.pageOffer) Module.pageOffer(UTF8ToString($0));
        },
        path.c_str());
}

void WebPage::end(const char* why) {
    // Cancelling only prevents later callbacks; the current one goes on, so frame() returns as
    // soon as it has called this.
    emscripten_cancel_main_loop();
    // Nothing runs any more, and nothing should be heard.
    session_.enterBackground();
    logInfo("host: the game ends after %llu frames (%s)", static_cast<unsigned long long>(frames()), why);
    EM_ASM({
        if (Module.pageEnded) Module.pageEnded();
    });
}

}  // namespace engine

// What the page calls (app/web/page.js); `page` is the pointer pageReady got.
extern "C" {

EMSCRIPTEN_KEEPALIVE double page_frames(const engine::WebPage* page) {
    // JavaScript numbers are doubles, which hold the count exactly up to 2^53.
    return static_cast<double>(page->frames());
}

EMSCRIPTEN_KEEPALIVE void page_hold_at(engine::WebPage* page, double frame) {
    page->holdAt(static_cast<int64_t>(frame));
}

EMSCRIPTEN_KEEPALIVE unsigned page_effects_started(const engine::WebPage* page) {
    return page->effectsStarted();
}

EMSCRIPTEN_KEEPALIVE unsigned page_music_started(const engine::WebPage* page) {
    return page->musicStarted();
}

// The browser's back gesture: the Android back key, through the usual input path.
EMSCRIPTEN_KEEPALIVE void page_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    // Press and release are both queued now, so the next poll reads them in this order; the filter
    // passes them because they are not window events.
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}
}
