#pragma once
// The desktop host's frames in a browser page (built for WebAssembly only).
// The browser calls each frame at its display's rate (emscripten_set_main_loop),
// so the desktop host hands its loop over here once the game is launched.
// What differs from a desktop window, and only this:
// - a hidden tab is the background (as a minimised window), a shown tab the
//   foreground; focus alone changes nothing (a share sheet takes it). Both are
//   handled when the browser tells, not at the next frame: a hidden tab gets
//   no frames, and its music must stop at once;
// - coming back runs one step, never the time spent away;
// - the page's back gesture arrives as the Android back key (page_back);
// - the exit dialog is skipped with a log line (a page cannot close itself),
//   and the page lets its next back gesture leave; the share item hands the
//   saved picture to the page, which offers it through the Web Share API or
//   as a download;
// - the page can read the frame count and the sound started, and a test can
//   hold the frames at a count (app/web/page.js is the other side).
#include <SDL.h>

#include <cstdint>

#include "engine/host/sdl/frame_clock.hpp"

namespace engine {

class DesktopInput;
class FrameLoop;
class HostSession;
class WindowSurface;

class WebPage {
public:
    // Runs `loop`'s steps into the canvas (`surface`). Replaces the
    // session's exit and share services.
    WebPage(SDL_Window* window, HostSession& session, DesktopInput& input, WindowSurface& surface,
            FrameLoop& loop);
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // Hands the frames to the browser and never returns: the stack it was
    // called from stays as it is for the page's whole life.
    [[noreturn]] void run();

    uint64_t frames() const;
    // Runs no step past `frame` until held elsewhere; a negative frame runs freely.
    void holdAt(int64_t frame) { holdAt_ = frame; }
    unsigned effectsStarted() const;
    unsigned musicStarted() const;

private:
    static void frameThunk(void* self) { static_cast<WebPage*>(self)->frame(); }
    static int filterThunk(void* self, SDL_Event* e) { return static_cast<WebPage*>(self)->filter(*e); }
    void frame();
    // Life-cycle events as the browser sends them; false drops them from the queue.
    int filter(const SDL_Event& e);
    void offerPicture();
    void end(const char* why);

    SDL_Window* window_;
    HostSession& session_;
    DesktopInput& input_;
    WindowSurface& surface_;
    FrameLoop& loop_;
    FrameClock clock_;
    uint64_t last_ = 0;
    int64_t holdAt_ = -1;
    bool drawn_ = false;
};

}  // namespace engine
