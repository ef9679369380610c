#pragma once
// Frames drawn into a framebuffer that keeps its pixels from one frame to the
// next (an offscreen one): each frame's draws are recorded, compared with the
// last frame's, and only the box where they differ is drawn again, clipped to
// it. A frame that draws what the last one drew draws nothing. Every pixel is
// what a whole frame draws: outside the box the same draws landed in the same
// order last time, and inside it the frame's draws go out as they would.
// On a software rasteriser a still screen then costs next to nothing, and a
// button's pulse costs the button.
#include <cstdint>

#include "engine/render/draw_list.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

class FrameRedraw {
public:
    enum class Drawn { Nothing, Part, Whole };

    // Where the frame is recorded, before draw(): emptied by each draw().
    DrawList& frame() { return frame_; }
    // Draws frame() into `framebuffer` (pixelWidth x pixelHeight, holding
    // the last frame drawn here) with the design frame `points` shown in
    // `viewport`, as GlRenderer::beginFrame. Whole on the first frame, when
    // the place or the size changed, while the renderer warms up, or while
    // it tells an observer of every draw.
    Drawn draw(GlRenderer& renderer, uint32_t framebuffer, int pixelWidth, int pixelHeight, Size points,
               GlRenderer::PixelBox viewport);
    // The next frame is drawn whole (the framebuffer's pixels went).
    void forget() { known_ = false; }

private:
    // Where the last frame went: a frame elsewhere is drawn whole.
    struct Place {
        uint32_t framebuffer = 0;
        int width = 0, height = 0;
        Size points;
        GlRenderer::PixelBox viewport;
        bool operator==(const Place&) const = default;
    };
    static constexpr bool kKeepsMemos = true;
    DrawList frame_{kKeepsMemos};
    DrawList last_{kKeepsMemos};
    bool known_ = false;
    Place place_;
};

}  // namespace engine
