#pragma once
// One tiny quad with every blend state the game uses, into the window and
// into an offscreen target, so that the driver's first-use compile of each
// happens early and not in the middle of a scene. Spread over frames by the
// renderer (a few before each frame's clear, where none shows).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/texture.hpp"

namespace engine {

class GlRenderer;
class GlTextureStore;

class GlWarmUp {
public:
    GlWarmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight);
    ~GlWarmUp();
    GlWarmUp(const GlWarmUp&) = delete;
    GlWarmUp& operator=(const GlWarmUp&) = delete;

    // Draws the next `count` quads through `renderer`; true once all are out.
    bool step(GlRenderer& renderer, GlTextureStore& store, size_t count);

private:
    uint32_t framebuffer_ = 0;
    int width_ = 1, height_ = 1;
    size_t next_ = 0;
    std::vector<std::unique_ptr<Texture>> shaped_;
    std::unique_ptr<GlFramebuffer> scratch_;
};

}  // namespace engine
