/*
 * Keeps the window's picture in a framebuffer and copies it to the back buffer when it must be
 * shown. Callers draw into what framebuffer() returns, report the change, then call
 * showIfNeeded(). Without a copy function the target is 0 and showing is a plain swap.
 */
#include "engine/host/sdl/window_canvas.hpp"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/log.hpp"

namespace engine {

namespace {

constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;

}  // namespace

WindowCanvas::WindowCanvas(SDL_Window* window) : window_(window) {
#ifndef __EMSCRIPTEN__
    // The copy between framebuffers is ES 3's.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* es = "OpenGL ES ";
    // "OpenGL ES 3.2" passes; "OpenGL ES 2.0" leaves blit_ null.
    if (version && std::strncmp(version, es, std::strlen(es)) == 0 && version[std::strlen(es)] >= '3')
        blit_ = reinterpret_cast<BlitFn>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
#endif
    if (!blit_) logInfo("host: frames drawn whole into the back buffer (no framebuffer copy)");
}

uint32_t WindowCanvas::framebuffer(int& width, int& height) {
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (!blit_) return 0;
    if (!canvas_ || canvas_->width() != width || canvas_->height() != height) {
        canvas_.reset();
        canvas_.emplace(width, height);
        drawn_ = false;
        if (!canvas_->valid()) {
            log("host: no %dx%d framebuffer for the window's picture; frames drawn whole", width, height);
            canvas_.reset();
            // Makes the fallback last: later calls return 0 without trying again.
            blit_ = nullptr;
            return 0;
        }
    }
    return canvas_->framebuffer();
}

void WindowCanvas::showIfNeeded(bool uncovered) {
    uncovered_ = (uncovered_ || uncovered) && canvas_.has_value();
    if (!changed_ && !uncovered_) return;
    if (canvas_) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // Returns before the flags are cleared, so the request waits for a frame of the right
        // size.
        if (!drawn_ || w != canvas_->width() || h != canvas_->height()) return;
    }
    changed_ = uncovered_ = false;
    if (canvas_) {
        glBindFramebuffer(kReadFramebuffer, canvas_->framebuffer());
        glBindFramebuffer(kDrawFramebuffer, 0);
        // The scissor test also clips a framebuffer copy, so one left on would cut the picture.
        glDisable(GL_SCISSOR_TEST);
        const int w = canvas_->width(), h = canvas_->height();
        blit_(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(window_);
}

}  // namespace engine
