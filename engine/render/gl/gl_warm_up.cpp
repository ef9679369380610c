/*
 * Walks a fixed list of draws, one for each mix of target, texture and blend state, and sends them
 * through the renderer's ordinary drawing path. The first step makes the small textures and the
 * offscreen target; each step then goes on from next_, which is both the progress mark and the
 * code from which target, texture and blend pair are worked out. The textures are entered in the
 * store while the draws need them, and are dropped and deleted once the list is done. Steps and
 * destruction both make GL calls, so the context must be current for them.
 */
#include "engine/render/gl/gl_warm_up.hpp"

#include <GLES2/gl2.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/render/blend_func.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/gl_sampling.hpp"
#include "engine/render/gl/gl_texture_store.hpp"

namespace engine {

namespace {

const BlendFunc kWarmPairs[] = {
    BlendFunc::premultiplied(),
    BlendFunc::erase(),
    BlendFunc::additive(),
    {gl_factor::kSrcAlpha, gl_factor::kOneMinusSrcAlpha},
    {gl_factor::kOne, gl_factor::kOne},
    {gl_factor::kDstColor, gl_factor::kOneMinusSrcAlpha},
};
// Whether a texture's sides are powers of two is part of a software
// rasteriser's shader variant too (most images are not): one small white
// texture of each shape besides the 1x1 white.
constexpr int kWarmShapes[][2] = {{3, 1}, {1, 3}, {3, 3}};
constexpr size_t kWarmTextures = 1 + std::size(kWarmShapes);
// Per target and texture: the opaque path (blending off), then every pair.
constexpr size_t kWarmPerTexture = 1 + std::size(kWarmPairs);
// 2 targets * 4 textures * 7 states = 56 draws; the first 28 go to the offscreen target, the rest
// to the window.
constexpr size_t kWarmItems = 2 * kWarmTextures * kWarmPerTexture;

}  // namespace

GlWarmUp::GlWarmUp(uint32_t framebuffer, int pixelWidth, int pixelHeight)
    : framebuffer_(framebuffer), width_(std::max(pixelWidth, 1)), height_(std::max(pixelHeight, 1)) {}

// Has textures to delete only when the warm-up is abandoned midway: the last step empties shaped_.
GlWarmUp::~GlWarmUp() {
    for (const auto& t : shaped_) glDeleteTextures(1, &t->deviceHandle);
}

bool GlWarmUp::step(GlRenderer& renderer, GlTextureStore& store, size_t count) {
    if (next_ == 0) {
        // Sized for the largest shape, 3x3; the smaller ones read only the start of it.
        const std::vector<uint8_t> whitePixels(3 * 3 * 4, 255);
        for (const auto& shape : kWarmShapes) {
            auto t = std::make_unique<Texture>("warm-up", shape[0], shape[1], false);
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            // Needed before the first draw: GL's default minifying filter expects mipmaps, and
            // these textures have none.
            setTextureSampling();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, shape[0], shape[1], 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         whitePixels.data());
            t->deviceHandle = name;
            t->opaque = true;
            // Records the current generation as uploaded, so the store knows this name although it
            // did not make the texture.
            store.adopt(name, t->generation);
            shaped_.push_back(std::move(t));
        }
        scratch_ = std::make_unique<GlFramebuffer>(4, 4);
    }
    const Vertex quad[4] = {{{0, 0}, {0, 0}, {255, 255, 255, 255}},
                            {{1, 0}, {1, 0}, {255, 255, 255, 255}},
                            {{0, 1}, {0, 1}, {255, 255, 255, 255}},
                            {{1, 1}, {1, 1}, {255, 255, 255, 255}}};
    Vertex translucent[4];
    std::copy(std::begin(quad), std::end(quad), translucent);
    for (auto& v : translucent) v.color = {128, 128, 128, 128};
    // Not the game's draws: they count in no figure, and no observer sees them.
    const uint64_t calls = renderer.batcher_.drawCalls();
    GlRenderer::DrawObserver* const observer = std::exchange(renderer.options_.observer, nullptr);
    // A skipped item still uses up one of `count`, since `continue` runs the loop's own counting.
    for (; count > 0 && next_ < kWarmItems; --count, ++next_) {
        const bool scratch = next_ < kWarmItems / 2;
        if (scratch && !scratch_->valid()) continue;
        // For example next_ = 37 is a window draw with k = 9: texture 1 (the 3x1 shape) and pair
        // 2, which is kWarmPairs[1].
        const size_t k = next_ % (kWarmItems / 2);
        const size_t textureIndex = k / kWarmPerTexture, pair = k % kWarmPerTexture;
        const Texture* t = textureIndex == 0 ? nullptr : shaped_[textureIndex - 1].get();
        const uint32_t fbo = scratch ? scratch_->framebuffer() : framebuffer_;
        const int pw = scratch ? scratch_->width() : width_, ph = scratch ? scratch_->height() : height_;
        renderer.pushTarget(fbo, pw, ph, Size(static_cast<float>(pw), static_cast<float>(ph)));
        if (pair == 0)
            renderer.drawQuad(t, BlendFunc::premultiplied(), quad);
        else
            renderer.drawQuad(t, kWarmPairs[pair - 1], translucent);
        renderer.popTarget();
    }
    // Put back before the early return below, so an unfinished step leaves the renderer's count
    // and observer as they were.
    renderer.batcher_.uncount(calls);
    renderer.options_.observer = observer;
    if (next_ < kWarmItems) return false;
    for (const auto& t : shaped_) {
        // Dropped before deletion: GL may hand the same name out again, and a stale entry would
        // then describe another texture.
        store.drop(t->deviceHandle);
        glDeleteTextures(1, &t->deviceHandle);
        t->deviceHandle = 0;
    }
    shaped_.clear();
    return true;
}

}  // namespace engine
