#pragma once
// The window's picture, kept in a framebuffer of its own: frames are drawn
// into it (only what changed, as it keeps its pixels), and it is shown by
// copying it into the back buffer and swapping, only when it changed or the
// window was uncovered. A still screen costs no drawing and no swap. Where
// the context cannot copy between framebuffers (an ES 2 context, the
// browser), frames go straight into the back buffer, whole, as before.
#include <SDL.h>

#include <cstdint>
#include <optional>

#include "engine/render/gl/gl_framebuffer.hpp"

namespace engine {

class WindowCanvas {
public:
    // Needs the window's GL context current.
    explicit WindowCanvas(SDL_Window* window);
    // The framebuffer frames are drawn into (0: the back buffer), made anew
    // when the drawable's size changes; its size as of now.
    uint32_t framebuffer(int& width, int& height);
    bool keepsPixels() const { return canvas_.has_value(); }
    void changed() { changed_ = true, drawn_ = true; }
    // Shows the picture when it changed since it was last shown, or when
    // the window was uncovered (now or since) and the picture is kept here.
    // A kept picture not drawn yet at the window's size (made anew after a
    // resize, or in the background) waits for its frame.
    void showIfNeeded(bool uncovered);

private:
    using BlitFn = void (*)(int, int, int, int, int, int, int, int, unsigned, unsigned);
    SDL_Window* window_;
    BlitFn blit_ = nullptr;
    std::optional<GlFramebuffer> canvas_;
    bool changed_ = false;
    bool drawn_ = false;
    bool uncovered_ = false;
};

}  // namespace engine
